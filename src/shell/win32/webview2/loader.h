// The WebView2 loader DLL, loaded at run time from the executable's own folder.
#pragma once

#include <windows.h>

#include <string>

#include "common/result.h"
#include "shell/win32/webview2/webview2_sdk.h"

namespace duvrel::shell::webview2 {

inline constexpr wchar_t kLoaderFileName[] = L"WebView2Loader.dll";

using CreateEnvironmentWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
using GetAvailableBrowserVersionStringFn = HRESULT(STDAPICALLTYPE*)(PCWSTR browserExecutableFolder,
                                                                    LPWSTR* versionInfo);
using CompareBrowserVersionsFn = HRESULT(STDAPICALLTYPE*)(PCWSTR version1, PCWSTR version2,
                                                          int* result);

// The loader exports the host calls. The DLL stays loaded for the rest of the process.
struct Loader {
  CreateEnvironmentWithOptionsFn create_environment_with_options = nullptr;
  GetAvailableBrowserVersionStringFn get_available_browser_version_string = nullptr;
  CompareBrowserVersionsFn compare_browser_versions = nullptr;
};

// Loads WebView2Loader.dll from the folder of the executable and nowhere else (not the current
// directory, not PATH), and finds its exports. Errors say which part is missing.
Result<Loader> load_loader();

// The installed runtime's version, as the loader reports it; an error when there is no runtime.
Result<std::wstring> available_browser_version(const Loader& loader);

// Whether `version` is older than the version the program targets (kTargetBrowserVersion), as
// the loader compares them; a comparison the loader refuses counts as not older.
bool older_than_target(const Loader& loader, const std::wstring& version);

}  // namespace duvrel::shell::webview2
