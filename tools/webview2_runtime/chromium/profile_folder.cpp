#include "profile_folder.h"

#include <windows.h>

#include <shlobj.h>

#include "runtime_config.h"
#include "webview2_runtime/objects/standin.h"

namespace duvrel::chromium_runtime {

std::wstring profile_folder(const std::wstring& data_folder, std::string& error) {
  const std::wstring folder = data_folder + L"\\EBWebView";
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
    error = "cannot create the user data folder " + shell::narrow(folder) + " (error " +
            std::to_string(made) + ")";
    return {};
  }
  std::wstring linux_path = unix_path(folder);
  if (linux_path.empty())
    error = "the user data folder " + shell::narrow(folder) + " has no Linux path";
  return linux_path;
}

}  // namespace duvrel::chromium_runtime
