// Stands in for Microsoft's WebView2 bootstrapper in the installer tests (never shipped): appends
// its command line to the file named by DUVREL_STANDIN_BOOTSTRAPPER_LOG and, unless
// DUVREL_STANDIN_BOOTSTRAPPER_FAIL is set, records the runtime as installed for the current user
// where the real one would, then exits 0.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain() {
  wchar_t log_path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"DUVREL_STANDIN_BOOTSTRAPPER_LOG", log_path, MAX_PATH) > 0) {
    if (FILE* log = _wfopen(log_path, L"a, ccs=UTF-8")) {
      std::fwprintf(log, L"%ls\n", GetCommandLineW());
      std::fclose(log);
    }
  }
  if (GetEnvironmentVariableW(L"DUVREL_STANDIN_BOOTSTRAPPER_FAIL", nullptr, 0) > 0) return 1603;
  HKEY key = nullptr;
  const wchar_t* path =
      L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 2;
  const wchar_t version[] = L"145.0.3800.47";
  const LONG set =
      RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version);
  RegCloseKey(key);
  return set == ERROR_SUCCESS ? 0 : 2;
}
