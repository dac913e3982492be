#include "shell/win32/webview2/loader.h"

#include <objbase.h>

#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/wide_text.h"

namespace duvrel::shell::webview2 {
namespace {

std::wstring executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

template <class Fn>
Fn find_export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Result<Loader> load_loader() {
  const std::wstring folder = executable_folder();
  if (folder.empty()) return windows_error(GetLastError());
  // A full path, so the DLL itself can only come from the executable's folder; the search flags
  // keep its own dependencies to that folder and System32.
  const std::wstring path = folder + kLoaderFileName;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return make_error("cannot load " + to_utf8(path) + ": " + windows_error(GetLastError()).message);
  }
  Loader loader;
  loader.create_environment_with_options =
      find_export<CreateEnvironmentWithOptionsFn>(module, "CreateCoreWebView2EnvironmentWithOptions");
  loader.get_available_browser_version_string = find_export<GetAvailableBrowserVersionStringFn>(
      module, "GetAvailableCoreWebView2BrowserVersionString");
  if (loader.create_environment_with_options == nullptr ||
      loader.get_available_browser_version_string == nullptr) {
    FreeLibrary(module);
    return make_error(to_utf8(path) + " lacks the WebView2 loader exports");
  }
  return loader;
}

Result<std::wstring> available_browser_version(const Loader& loader) {
  LPWSTR version = nullptr;
  // No browser folder: the installed runtime (the loader applies its own environment overrides).
  const HRESULT hr = loader.get_available_browser_version_string(nullptr, &version);
  std::wstring text = version != nullptr ? std::wstring(version) : std::wstring{};
  if (version != nullptr) CoTaskMemFree(version);
  if (FAILED(hr)) return webview2_error(hr);
  if (text.empty()) return make_error("no WebView2 runtime version");
  return text;
}

}  // namespace duvrel::shell::webview2
