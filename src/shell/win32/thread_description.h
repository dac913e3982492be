// Thread descriptions (Windows 10 1607, build 14393, and later); looked up at run time so the
// program still starts where the function is missing.
#pragma once

#include <windows.h>

#include "shell/win32/system_symbol.h"

namespace duvrel::shell {

inline void set_thread_description(const wchar_t* description) {
  using Fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const Fn fn = system_symbol<Fn>(L"kernel32.dll", "SetThreadDescription");
  // Wine 8 returns 0x10000000 on success, so only FAILED() would mean anything; the name is
  // advisory either way.
  if (fn != nullptr) (void)fn(GetCurrentThread(), description);
}

}  // namespace duvrel::shell
