#include "shell/win32/data_folder.h"

#include <shlobj.h>

#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {
namespace {

FolderProblem problem(const std::wstring& folder, DWORD error) {
  return FolderProblem{folder, hresult_from_win32(error)};
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) return std::nullopt;  // unset or empty
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

std::optional<std::wstring> temporary_folder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  std::wstring folder(path, length);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

std::optional<FolderProblem> probe_folder(const std::wstring& folder) {
  for (const std::wstring& step : folders_to_make(folder)) {
    if (CreateDirectoryW(step.c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return problem(step, error);
    // Something of that name is there: it must be a folder (a file in the way says so here,
    // not later inside WebView2).
    const DWORD attributes = GetFileAttributesW(step.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return problem(step, GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return problem(step, ERROR_FILE_EXISTS);
  }
  // The probe file: created new (never one of WebView2's), written, and deleted when closed.
  const std::wstring probe =
      folder + L"\\duvrel-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return problem(folder, GetLastError());
  const unique_kernel_handle owner(file);
  const char byte = 0;
  DWORD written = 0;
  if (!WriteFile(file, &byte, 1, &written, nullptr) || written != 1) {
    return problem(folder, GetLastError());
  }
  if (!FlushFileBuffers(file)) return problem(folder, GetLastError());
  return std::nullopt;
}

DataFolderInputs data_folder_inputs(const WindowEntry& entry,
                                    const manifest::Manifest& app_manifest,
                                    KnownFolderPathFn known_folder) {
  DataFolderInputs inputs;
  inputs.set_by_environment = environment_variable(kUserDataFolderVariable);
  const std::wstring identifier = widen(app_manifest.identifier);
  if (entry.data_directory) {
    inputs.usual = widen(*entry.data_directory);
  } else if (known_folder != nullptr) {
    PWSTR local = nullptr;
    const HRESULT hr = known_folder(FOLDERID_LocalAppData, 0, nullptr, &local);
    const unique_cotaskmem<wchar_t> owner(local);
    if (SUCCEEDED(hr) && local != nullptr && local[0] != L'\0') {
      inputs.usual = std::wstring(local) + L"\\" + identifier;
    }
  }
  if (std::optional<std::wstring> temp = temporary_folder()) {
    inputs.fallback = *temp + L"\\" + identifier;
  }
  return inputs;
}

std::variant<DataFolderChoice, DataFolderFailure> choose_web_view_data_folder(
    const WindowEntry& entry, const manifest::Manifest& app_manifest,
    KnownFolderPathFn known_folder) {
  return choose_data_folder(data_folder_inputs(entry, app_manifest, known_folder), probe_folder);
}

}  // namespace duvrel::shell
