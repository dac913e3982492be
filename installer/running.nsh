; Finding and closing a duvrel.exe that runs from the install folder (included by duvrel.nsi).

; $0 = the process id of a duvrel.exe started from $INSTDIR, 0 when none runs. Processes are
; matched by their image path, so a Duvrel installed elsewhere (the MSI's) is left alone.
Function FindRunning
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $0 0
  System::Alloc 32768
  Pop $1
  System::Call 'kernel32::K32EnumProcesses(p r1, i 32768, *i .r2) i .r3'
  ${If} $3 != 0
    IntOp $2 $2 / 4
    StrCpy $3 0
    ${DoWhile} $3 < $2
      IntOp $4 $3 * 4
      IntPtrOp $4 $1 + $4
      System::Call '*$4(i .r5)'
      ; PROCESS_QUERY_LIMITED_INFORMATION is granted for other users' processes too.
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r5) p .r6'
      ${If} $6 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p r6, i 0, w .r7, *i ${NSIS_MAX_STRLEN}) i .r8'
        System::Call 'kernel32::CloseHandle(p r6)'
        ; StrCmp (==) ignores case, as Windows paths do.
        ${If} $8 != 0
        ${AndIf} $7 == "$INSTDIR\duvrel.exe"
          StrCpy $0 $5
          ${Break}
        ${EndIf}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
  ${EndIf}
  System::Free $1
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Asks process $0 to close as its user would (WM_CLOSE to each of its visible top-level windows)
; and waits up to 10 s. $1 = 1 when it has ended.
Function CloseRunning
  Push $2
  Push $3
  Push $4
  ; SYNCHRONIZE, to wait for it.
  System::Call 'kernel32::OpenProcess(i 0x100000, i 0, i r0) p .r2'
  StrCpy $3 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r3, p 0, p 0) p .r3'
    ${If} $3 P= 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r3, *i .r4)'
    ${If} $4 = $0
      System::Call 'user32::IsWindowVisible(p r3) i .r4'
      ${If} $4 != 0
        System::Call 'user32::PostMessageW(p r3, i 0x0010, p 0, p 0)'
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $1 1
  ${If} $2 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r4'
    System::Call 'kernel32::CloseHandle(p r2)'
    ${If} $4 != 0
      StrCpy $1 0
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd
