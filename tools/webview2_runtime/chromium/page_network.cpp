// Failed top-level navigations, and the switch that takes the served origins offline.
//
// Every top document's request is followed by its network id (Fetch gives it when the request
// pauses), so a navigation that fails, however it began (Navigate, a link, a form, a reload, a
// redirect), ends with an unsuccessful NavigationCompleted and the status WebView2 would give.
//
// While the file named by DUVREL_CHROMIUM_OFFLINE exists, requests to served origins fail with
// net::ERR_INTERNET_DISCONNECTED, and every document is told the network is gone (the browser's
// network emulation: navigator.onLine false, `offline`, and requests that would leave the machine
// fail too); the program's own answers (its filters' requests) never reach a network and are
// unaffected. When the file goes, all is served again and `online` fires.
#include "chromium_engine.h"
#include "devtools/net_errors.h"
#include "runtime_config.h"

namespace duvrel::chromium_runtime {
namespace {

using standin::record;

// How often the switch's file is looked at.
constexpr UINT kOfflinePollMs = 200;
// Document requests followed at once; more means some ended unseen (a tab that went).
constexpr size_t kMaxFollowedDocuments = 64;

bool file_exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void ChromiumEngine::start_network(const std::string& session) {
  devtools_->send(session, "Network.enable", {{"maxPostDataSize", 0}});
  if (offline_) emulate_offline(session);
  if (!offline_watch_ && !runtime_config().offline_path.empty()) {
    offline_watch_ = true;
    watch_offline();
  }
}

void ChromiumEngine::emulate_offline(const std::string& session) {
  devtools_->send(session, "Network.emulateNetworkConditions",
                  {{"offline", offline_},
                   {"latency", 0},
                   {"downloadThroughput", -1},
                   {"uploadThroughput", -1}});
}

void ChromiumEngine::watch_offline() {
  const bool now = file_exists(runtime_config().offline_path);
  if (now != offline_ && devtools_) {
    offline_ = now;
    record({{"event", "offline_switch"}, {"offline", offline_}});
    for (const auto& [session, state] : sessions_) emulate_offline(session);
  }
  standin::post_after(kOfflinePollMs, [this] { watch_offline(); });
}

bool ChromiumEngine::fail_if_offline(const std::string& request_id, const std::string& url) {
  if (!offline_) return false;
  record({{"event", "offline_request"}, {"url", url}});
  devtools_->send("", "Fetch.failRequest",
                  {{"requestId", request_id}, {"errorReason", devtools::kDisconnectedReason}});
  return true;
}

void ChromiumEngine::follow_document(const Json& paused, UINT64 navigation,
                                     const std::string& url) {
  const std::string network_id = string_member(paused, "networkId");
  if (network_id.empty() || navigation == 0) return;
  if (followed_documents_.size() >= kMaxFollowedDocuments) followed_documents_.clear();
  followed_documents_[network_id] = {navigation, url};
}

void ChromiumEngine::on_loading_ended(const std::string& method, const Json& params) {
  const auto found = followed_documents_.find(string_member(params, "requestId"));
  if (found == followed_documents_.end()) return;
  const UINT64 navigation = found->second.first;
  const std::string url = std::move(found->second.second);
  followed_documents_.erase(found);
  if (method != "Network.loadingFailed" || !webview_) return;
  const std::string error = string_member(params, "errorText");
  if (navigation_ == navigation) navigation_ = 0;
  if (loading_ == navigation) loading_ = 0;
  const auto status =
      static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(devtools::web_error_status_of(error));
  record({{"event", "navigation_failed"},
          {"id", navigation},
          {"url", url},
          {"error", error},
          {"status", static_cast<int>(status)}});
  webview_->navigation_completed(navigation, false, status);
}

}  // namespace duvrel::chromium_runtime
