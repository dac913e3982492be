// Functions a system DLL may lack (newer Windows, Wine's own exports), found at run time so the
// program still starts where one is missing. The one way optional exports are looked up; header
// only and below common, whose Windows halves use it too.
#pragma once

#include <windows.h>

namespace duvrel::shell {

// `name` (or an ordinal, MAKEINTRESOURCEA) from `module` as the function type it has; null when
// the module is null or lacks it.
template <class Fn>
Fn system_symbol(HMODULE module, const char* name) noexcept {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The same from the system DLL `dll`: the copy already loaded (kernel32, ntdll and user32 are in
// every process), else the one in System32, loaded and kept for the life of the process because
// callers keep the pointer.
template <class Fn>
Fn system_symbol(const wchar_t* dll, const char* name) noexcept {
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return system_symbol<Fn>(module, name);
}

}  // namespace duvrel::shell
