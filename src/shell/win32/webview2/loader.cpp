#include "shell/win32/webview2/loader.h"

#include <objbase.h>

#include "shell/webview_constants.h"
#include "shell/win32/system_symbol.h"
#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/errors.h"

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

}  // namespace

Result<Loader> load_loader() {
  const std::wstring folder = executable_folder();
  if (folder.empty()) return windows_error(GetLastError());
  // A full path, so the DLL itself can only come from the executable's folder; the search flags
  // keep its own dependencies to that folder and System32.
  const std::wstring path = folder + kLoaderFileName;
  unique_hmodule module(LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) {
    return os_error("cannot load " + narrow(path) + ": ", GetLastError());
  }
  Loader loader;
  loader.create_environment_with_options = system_symbol<CreateEnvironmentWithOptionsFn>(
      module.get(), "CreateCoreWebView2EnvironmentWithOptions");
  loader.get_available_browser_version_string = system_symbol<GetAvailableBrowserVersionStringFn>(
      module.get(), "GetAvailableCoreWebView2BrowserVersionString");
  loader.compare_browser_versions =
      system_symbol<CompareBrowserVersionsFn>(module.get(), "CompareBrowserVersions");
  if (loader.create_environment_with_options == nullptr ||
      loader.get_available_browser_version_string == nullptr ||
      loader.compare_browser_versions == nullptr) {
    return make_error(narrow(path) + " lacks the WebView2 loader exports");
  }
  module.release();  // loaded for the rest of the process
  return loader;
}

Result<std::wstring> available_browser_version(const Loader& loader) {
  unique_cotaskmem<wchar_t> version;
  // No browser folder: the installed runtime (the loader applies its own environment overrides).
  const HRESULT hr = loader.get_available_browser_version_string(nullptr, version.put());
  const std::wstring text = version ? std::wstring(version.get()) : std::wstring{};
  if (FAILED(hr)) return webview2_error(hr);
  if (text.empty()) return make_error("no WebView2 runtime version");
  return text;
}

bool older_than_target(const Loader& loader, const std::wstring& version) {
  const std::wstring target(kTargetBrowserVersion);
  int order = 0;
  return SUCCEEDED(loader.compare_browser_versions(version.c_str(), target.c_str(), &order)) &&
         order < 0;
}

}  // namespace duvrel::shell::webview2
