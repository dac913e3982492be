; The per-user setup: installs Duvrel into the user's local programs folder without administrator
; rights, makes sure the Evergreen WebView2 runtime is present first, and registers an uninstaller.
; Built by the `installers` target (installer/CMakeLists.txt), which passes these settings:
;   VERSION        x.y.z of the program          PACKAGE_DIR   folder of the `package` target
;   ICON           the program's .ico            VERIFY_SIGNER verify_signer.exe (shipped inside)
;   OUT            the setup to write
; and optionally RUNTIME_URL and RUNTIME_SIGNER (defaults below; tests point them at a stand-in),
; and SIGN_CERT with SIGN_KEY (PEM files) to Authenticode-sign the setup and its uninstaller.
; Interactive: welcome, folder, progress and finish pages (Modern UI 2); the finish page's
; "Start Duvrel", ticked, starts the installed program. Silent runs start nothing.
; Silent use:  duvrel-x.y.z-setup.exe /S [/CLOSEAPP]
;              uninstall.exe /S [/REMOVEDATA]   (/REMOVEDATA also deletes the browsing data)
; Exit status: 0 installed; 3, 4, 5 the WebView2 runtime could not be downloaded, was not signed
; as expected, or did not install; 6 Duvrel is running from the install folder (silent without
; /CLOSEAPP, or the user cancelled); 7 /CLOSEAPP asked it to close and it was still running
; after 10 s. Nothing of the program is replaced in any of these cases.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; No file times in the setup: the same package gives the same setup, whenever it was built.
SetDateSave off
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include "${__FILEDIR__}\running.nsh"

!define PRODUCT "Duvrel"
!define PUBLISHER "Duvrel"
!define IDENTIFIER "com.duvrelstudy.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The exit statuses for a running Duvrel (the winget manifest declares them from here).
!define EXIT_RUNNING "6"
!define EXIT_NOT_CLOSED "7"
; Microsoft's documented link to the Evergreen bootstrapper, and the name its signature must carry.
!ifndef RUNTIME_URL
  !define RUNTIME_URL "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
!endif
!ifndef RUNTIME_SIGNER
  !define RUNTIME_SIGNER "Microsoft Corporation"
!endif
; Where Microsoft documents the Evergreen runtime's version value "pv": per-machine installs on
; 64-bit Windows (this setup is 64-bit only) and per-user installs.
!define RUNTIME_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

!ifdef SIGN_CERT
  !finalize '"${__FILEDIR__}/sign.sh" "${SIGN_CERT}" "${SIGN_KEY}" "%1"'
  !uninstfinalize '"${__FILEDIR__}/sign.sh" "${SIGN_CERT}" "${SIGN_KEY}" "%1"'
!endif

Name "${PRODUCT}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} Setup"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

; The program's icon in the frames of the setup and the uninstaller (and on their files).
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The welcome and finish pages' picture: the program's mark (scripts/make-icons.py draws it).
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\wizard.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\wizard.bmp"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} gives senior school students the ${PRODUCT} study tools in a window of their own.$\r$\n$\r$\nIt installs for you alone and needs no administrator rights. Click Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.DataPageShow un.DataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

Var RemoveData
Var DataCheckbox

; Ends the setup with a message (a dialog when interactive, standard error always) and a non-zero
; exit status. Used only before any file is installed.
!macro Fail code message
  DetailPrint "${message}"
  StrCpy $7 "duvrel setup: ${message}$\r$\n"
  StrLen $6 $7
  System::Call 'kernel32::GetStdHandle(i -12) p .r8'
  System::Call 'kernel32::WriteFile(p r8, m r7, i r6, *i .r9, p 0)'
  MessageBox MB_ICONSTOP "${message}" /SD IDOK
  SetErrorLevel ${code}
  Quit
!macroend

; $0 = 1 when the version value names an installed runtime ("" and 0.0.0.0 mean none).
Function RuntimeInstalled
  StrCpy $0 0
  ReadRegStr $1 HKLM "SOFTWARE\WOW6432Node\${RUNTIME_CLIENT}" "pv"
  ${If} $1 != ""
  ${AndIf} $1 != "0.0.0.0"
    StrCpy $0 1
    Return
  ${EndIf}
  ReadRegStr $1 HKCU "Software\${RUNTIME_CLIENT}" "pv"
  ${If} $1 != ""
  ${AndIf} $1 != "0.0.0.0"
    StrCpy $0 1
  ${EndIf}
FunctionEnd

Var CloseApp

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLOSEAPP" $1
  ${IfNot} ${Errors}
    StrCpy $CloseApp 1
  ${Else}
    StrCpy $CloseApp 0
  ${EndIf}
FunctionEnd

Section "WebView2 runtime" SecRuntime
  SectionIn RO
  Call RuntimeInstalled
  ${If} $0 == 1
    DetailPrint "The WebView2 runtime is installed."
    Goto done
  ${EndIf}
  ; $PLUGINSDIR is a new folder of this run inside the user's temporary folder, removed at exit.
  InitPluginsDir
  StrCpy $2 "$PLUGINSDIR\webview2"
  CreateDirectory $2
  StrCpy $3 "$2\MicrosoftEdgeWebview2Setup.exe"
  DetailPrint "Downloading the WebView2 runtime installer..."
  System::Call 'urlmon::URLDownloadToFileW(p 0, w "${RUNTIME_URL}", w r3, i 0, p 0) i .r4'
  ${If} $4 != 0
  ${OrIfNot} ${FileExists} $3
    !insertmacro Fail 3 "The WebView2 runtime could not be downloaded (error $4). Check the internet connection and run the setup again."
  ${EndIf}
  ; Downloaded code runs only when its signature verifies and names the expected signer.
  File "/oname=$PLUGINSDIR\verify_signer.exe" "${VERIFY_SIGNER}"
  ExecWait '"$PLUGINSDIR\verify_signer.exe" "$3" "${RUNTIME_SIGNER}"' $4
  ${If} $4 != 0
    Delete $3
    !insertmacro Fail 4 "The downloaded WebView2 runtime installer is not signed by ${RUNTIME_SIGNER} (check $4); it was not run."
  ${EndIf}
  DetailPrint "Installing the WebView2 runtime..."
  ExecWait '"$3" /silent /install' $4
  Call RuntimeInstalled
  ${If} $0 != 1
    !insertmacro Fail 5 "The WebView2 runtime could not be installed (exit status $4)."
  ${EndIf}
  done:
SectionEnd

Section "Duvrel" SecProgram
  SectionIn RO
  ; A running duvrel.exe of this install keeps its files; replacing some of them under it would
  ; leave a mixed install. Its page may hold unsaved work, so it is closed only when asked.
  check_running:
  Call FindRunning
  ${If} $0 != 0
    ${If} $CloseApp == 1
      DetailPrint "Closing the running ${PRODUCT}..."
      Call CloseRunning
      ${If} $1 != 1
        !insertmacro Fail ${EXIT_NOT_CLOSED} "${PRODUCT} (process $0) did not close within 10 seconds; nothing was replaced."
      ${EndIf}
      Goto check_running
    ${EndIf}
    ${IfNot} ${Silent}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Close it, then choose Retry." IDRETRY check_running
    ${EndIf}
    !insertmacro Fail ${EXIT_RUNNING} "${PRODUCT} is running from $INSTDIR; close it and run the setup again (or pass /CLOSEAPP)."
  ${EndIf}
  SetOutPath "$INSTDIR"
  ; Over an older version these replace its files in place.
  File "${PACKAGE_DIR}\duvrel.exe"
  File "${PACKAGE_DIR}\WebView2Loader.dll"
  File "${PACKAGE_DIR}\WebView2Loader-LICENSE.txt"
  File "${PACKAGE_DIR}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\duvrel.exe" "" "$INSTDIR\duvrel.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\duvrel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveData 1
  ${Else}
    StrCpy $RemoveData 0
  ${EndIf}
FunctionEnd

; Starts the installed program from the finish page. The setup runs as the user, unelevated
; (RequestExecutionLevel user), so a direct start gives the program the user's own token; the
; finish page, and so this, never comes in a silent run.
Function StartProgram
  ${IfNot} ${Silent}
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\duvrel.exe"'
  ${EndIf}
FunctionEnd

Function un.DataPageShow
  !insertmacro MUI_HEADER_TEXT "Browsing data" "Choose whether to keep your ${PRODUCT} data."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "${PRODUCT} keeps your sign-in and browsing data in $LOCALAPPDATA\${IDENTIFIER}. It stays unless you choose to remove it."
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "Also remove my ${PRODUCT} browsing data"
  Pop $DataCheckbox
  ${If} $RemoveData == 1
    ${NSD_Check} $DataCheckbox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.DataPageLeave
  ${NSD_GetState} $DataCheckbox $RemoveData
  ${If} $RemoveData != ${BST_CHECKED}
    StrCpy $RemoveData 0
  ${Else}
    StrCpy $RemoveData 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\duvrel.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader-LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: anything the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $RemoveData == 1
    RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
  ${EndIf}
SectionEnd
