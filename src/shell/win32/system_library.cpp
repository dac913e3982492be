#include "shell/win32/system_library.h"

#include <optional>

#include "shell/win32/unique_handle.h"

namespace duvrel::shell {

HMODULE load_system_library(const wchar_t* dll, std::initializer_list<const char*> exports) {
  unique_hmodule module(LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) return nullptr;
  for (const char* name : exports) {
    if (system_symbol<FARPROC>(module.get(), name) == nullptr) return nullptr;
  }
  return module.release();
}

const SubclassFunctions* subclass_functions() {
  static const std::optional<SubclassFunctions> functions =
      []() -> std::optional<SubclassFunctions> {
    HMODULE comctl = load_system_library(
        L"comctl32.dll", {"SetWindowSubclass", "DefSubclassProc", "RemoveWindowSubclass"});
    if (comctl == nullptr) return std::nullopt;
    return SubclassFunctions{
        system_symbol<decltype(&::SetWindowSubclass)>(comctl, "SetWindowSubclass"),
        system_symbol<decltype(&::DefSubclassProc)>(comctl, "DefSubclassProc"),
        system_symbol<decltype(&::RemoveWindowSubclass)>(comctl, "RemoveWindowSubclass")};
  }();
  return functions ? &*functions : nullptr;
}

namespace {

HMODULE shell32() {
  static const HMODULE module =
      load_system_library(L"shell32.dll", {"SHGetKnownFolderPath", "ShellExecuteW"});
  return module;
}

}  // namespace

KnownFolderPathFn known_folder_path_function() {
  HMODULE module = shell32();
  return module ? system_symbol<KnownFolderPathFn>(module, "SHGetKnownFolderPath") : nullptr;
}

ShellExecuteFn shell_execute_function() {
  HMODULE module = shell32();
  return module ? system_symbol<ShellExecuteFn>(module, "ShellExecuteW") : nullptr;
}

CreateMemStreamFn create_mem_stream_function() {
  // Safe from any thread: the initialisation of a local static is.
  static const CreateMemStreamFn create = [] {
    HMODULE shcore = load_system_library(L"shcore.dll", {"SHCreateMemStream"});
    return shcore ? system_symbol<CreateMemStreamFn>(shcore, "SHCreateMemStream") : nullptr;
  }();
  return create;
}

}  // namespace duvrel::shell
