// The Linux name of a Windows path, asked of Wine: the browser and the companion are Linux
// programs, so folders the runtime hands them go by their Linux names.
#pragma once

#include <windows.h>

#include <string>

#include "shell/win32/system_symbol.h"

namespace duvrel::chromium_runtime {

// UTF-8, from Wine's kernel32 export wine_get_unix_file_name; empty when not under Wine (there is
// no Linux side to ask) or when Wine has no name for the path.
inline std::string wine_unix_name(const std::wstring& windows_path) {
  using ToUnixFn = char*(CDECL*)(LPCWSTR);
  static const auto to_unix =
      shell::system_symbol<ToUnixFn>(L"kernel32.dll", "wine_get_unix_file_name");
  if (to_unix == nullptr) return {};
  char* name = to_unix(windows_path.c_str());
  if (name == nullptr) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);  // Wine allocates the name on the process heap
  return result;
}

}  // namespace duvrel::chromium_runtime
