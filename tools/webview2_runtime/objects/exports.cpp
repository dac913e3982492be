// The loader exports the host uses, under their loader names, and the marker that keeps the
// stand-in out of any package.
#include <windows.h>

#include "standin.h"

namespace duvrel::standin {
HRESULT create_environment(PCWSTR browser_folder, PCWSTR user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
HRESULT available_version(PCWSTR browser_folder, LPWSTR* version);
HRESULT compare_versions(PCWSTR version1, PCWSTR version2, int* result);
}  // namespace duvrel::standin

extern "C" {

// The package step looks for this text and refuses a DLL that carries it.
__attribute__((used)) const char duvrel_standin_marker[] = "duvrel-test-standin-runtime";

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  return duvrel::standin::create_environment(browserExecutableFolder, userDataFolder,
                                             environmentOptions, environmentCreatedHandler);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                 LPWSTR* versionInfo) {
  return duvrel::standin::available_version(browserExecutableFolder, versionInfo);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE
    CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
  return duvrel::standin::compare_versions(version1, version2, result);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
    duvrel::standin::record(
        {{"event", "loaded"}, {"path", duvrel::shell::narrow(std::wstring_view(path, n))}});
  }
  return TRUE;
}

}  // extern "C"
