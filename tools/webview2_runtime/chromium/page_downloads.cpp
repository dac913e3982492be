// Downloads: the browser saves into a folder of the runtime's; DownloadStarting lets the program
// cancel a download or choose where it goes, and a finished file moves there.
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "chromium_engine.h"
#include "webview2_runtime/objects/event_args.h"

namespace duvrel::chromium_runtime {
namespace {

using standin::make_com;
using standin::record;
using standin::utf8;
using standin::wide;

// The Unix name of a Windows path, from Wine's own export (the browser is a Linux program).
std::string unix_path(const std::wstring& path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  char* name = convert(path.c_str());
  if (name == nullptr) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring user_downloads_folder() {
  PWSTR folder = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &folder))) result = folder;
  CoTaskMemFree(folder);
  return result;
}

}  // namespace

void ChromiumEngine::start_downloads() {
  wchar_t temp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return;
  download_folder_ =
      std::wstring(temp) + L"duvrel-downloads-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(download_folder_.c_str(), nullptr);
  const std::string folder = unix_path(download_folder_);
  if (folder.empty()) return;
  devtools_->send(
      "", "Browser.setDownloadBehavior",
      {{"behavior", "allowAndName"}, {"downloadPath", folder}, {"eventsEnabled", true}});
}

// The folder is this run's (named by the process): nothing in it outlives the run.
void ChromiumEngine::remove_download_folder() {
  if (download_folder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(download_folder_), error);
  record({{"event", "download_folder_removed"},
          {"path", utf8(download_folder_)},
          {"removed", !error}});
  download_folder_.clear();
}

void ChromiumEngine::on_download_begins(const Json& params) {
  const std::string guid = string_member(params, "guid");
  if (!webview_ || closed_) {
    devtools_->send("", "Browser.cancelDownload", {{"guid", guid}});
    return;
  }
  const Json* suggested = member(params, "suggestedFilename");
  const std::wstring proposed =
      user_downloads_folder() + L"\\" +
      wide(suggested != nullptr && suggested->is_string() ? suggested->get<std::string>()
                                                          : std::string("download"));
  auto args = make_com<standin::DownloadStartingArgs>(wide(string_member(params, "url")), proposed);
  webview_->raise_download_starting(args.Get());
  auto decide = [this, guid, args] {
    const Json outcome = args->outcome();
    record({{"event", "download"}, {"guid", guid}, {"outcome", outcome}});
    if (bool_member(outcome, "cancel")) {
      devtools_->send("", "Browser.cancelDownload", {{"guid", guid}});
    } else {
      download_targets_[guid] = wide(string_member(outcome, "result_file_path"));
    }
  };
  const auto& deferral = args->deferral();
  if (deferral->taken && !deferral->completed) {
    deferral->on_complete = decide;
  } else {
    decide();
  }
}

void ChromiumEngine::on_download_progress(const Json& params) {
  const std::string state = string_member(params, "state");
  if (state == "inProgress") return;
  const std::string guid = string_member(params, "guid");
  auto target = download_targets_.find(guid);
  if (target == download_targets_.end()) return;
  const std::wstring destination = target->second;
  download_targets_.erase(target);
  if (state != "completed" || destination.empty()) return;
  // "allowAndName" saves the file under its guid.
  const std::wstring saved = download_folder_ + L"\\" + wide(guid);
  const bool moved = MoveFileExW(saved.c_str(), destination.c_str(),
                                 MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING) != FALSE;
  record({{"event", "download_saved"}, {"path", utf8(destination)}, {"moved", moved}});
}

}  // namespace duvrel::chromium_runtime
