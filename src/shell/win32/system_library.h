// System functions the window does not need in order to appear, resolved when first used. Every
// DLL the executable imports is loaded and initialised before the program's first line runs, and
// common controls and the shell register classes and set up state there; looking these up late
// keeps that work out of the time to the first window.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <shtypes.h>

#include <initializer_list>

#include "shell/win32/system_symbol.h"

namespace duvrel::shell {

// `dll` from System32 when it exports every name in `exports`, else null (the DLL is then freed).
// A module returned stays loaded for the life of the process: callers keep pointers into it.
HMODULE load_system_library(const wchar_t* dll, std::initializer_list<const char*> exports);

// Window subclassing from common controls. Null when comctl32 or one of the three is missing.
struct SubclassFunctions {
  decltype(&::SetWindowSubclass) set;
  decltype(&::DefSubclassProc) call_next;
  decltype(&::RemoveWindowSubclass) remove;
};
const SubclassFunctions* subclass_functions();

// SHGetKnownFolderPath and ShellExecuteW from shell32; null when shell32 lacks them.
using KnownFolderPathFn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
KnownFolderPathFn known_folder_path_function();
ShellExecuteFn shell_execute_function();

// SHCreateMemStream from shcore; null when missing.
using CreateMemStreamFn = IStream*(WINAPI*)(const BYTE*, UINT);
CreateMemStreamFn create_mem_stream_function();

}  // namespace duvrel::shell
