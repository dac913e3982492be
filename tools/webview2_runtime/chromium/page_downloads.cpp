// Downloads: the browser saves into a folder of the runtime's; DownloadStarting lets the program
// cancel a download or choose where it goes, and a finished file moves there.
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "chromium_engine.h"
#include "shell/win32/unique_handle.h"
#include "webview2_runtime/objects/event_args.h"
#include "wine_unix_name.h"

namespace duvrel::chromium_runtime {
namespace {

using shell::narrow;
using shell::widen;
using standin::make_com;
using standin::record;

std::wstring user_downloads_folder() {
  shell::unique_cotaskmem<wchar_t> folder;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, folder.put()))) return {};
  return folder.get();
}

}  // namespace

void ChromiumEngine::start_downloads() {
  wchar_t temp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return;
  download_folder_ =
      std::wstring(temp) + L"duvrel-downloads-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(download_folder_.c_str(), nullptr);
  const std::string folder = wine_unix_name(download_folder_);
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
          {"path", narrow(download_folder_)},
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
      widen(suggested != nullptr && suggested->is_string() ? suggested->get<std::string>()
                                                           : std::string("download"));
  auto args =
      make_com<standin::DownloadStartingArgs>(widen(string_member(params, "url")), proposed);
  webview_->raise_download_starting(args.Get());
  auto decide = [this, guid, args] {
    const Json outcome = args->outcome();
    record({{"event", "download"}, {"guid", guid}, {"outcome", outcome}});
    if (bool_member(outcome, "cancel")) {
      devtools_->send("", "Browser.cancelDownload", {{"guid", guid}});
    } else {
      download_targets_[guid] = widen(string_member(outcome, "result_file_path"));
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
  const std::wstring saved = download_folder_ + L"\\" + widen(guid);
  const bool moved = MoveFileExW(saved.c_str(), destination.c_str(),
                                 MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING) != FALSE;
  record({{"event", "download_saved"}, {"path", narrow(destination)}, {"moved", moved}});
}

}  // namespace duvrel::chromium_runtime
