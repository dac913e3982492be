// The development host: Chromium over the DevTools pipe standing in for the WebView2 web view,
// wired to an engine-neutral bridge exactly as the Windows host wires WebView2 to it.
//
// For every document of every tab and frame it installs, before the page's own scripts, the
// engine's message entry (window.chrome.webview.postMessage) and the bridge's page scripts; posted
// messages go to the bridge with the posting document's URL and the reply runs in that document;
// requests to http://ipc.* and http://duvrel.* go to the bridge and its answer (given now, or
// later from any thread) becomes the response; a request the bridge will not answer stays paused.
// A window a page asks for (window.open, a link with a target) is closed before it runs anything:
// the web view opens no new windows.
//
// Everything runs on the thread that calls start(), whenever that thread pumps the loop.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/result.h"
#include "devhost/devtools_client.h"
#include "devhost/target_tracker.h"
#include "devtools/frame_map.h"
#include "net/http.h"
#include "shell/engine_bridge.h"

namespace duvrel::devhost {

// An https origin the host answers itself, through the same interception as the application's
// schemes (duvrel-devhost --serve).
struct ServedOrigin {
  std::string origin;  // "https://host", no trailing slash
  // Called on the loop thread for every request to the origin.
  std::function<net::Response(const net::Request&)> answer;
};

struct HostOptions {
  LaunchOptions browser;
  std::chrono::milliseconds startup_timeout{30000};
  std::optional<ServedOrigin> served_origin;
  // Downloads land here without a dialog; unset leaves the browser's own behaviour.
  std::optional<std::filesystem::path> download_folder;
  // Start with the network gone (set_offline), before the first page.
  bool offline = false;
};

// A line a document wrote to its console ("console.log: ...") or an uncaught exception
// ("uncaught: ..."), with the session of the document's target.
struct ConsoleMessage {
  std::string session;
  std::string text;
};

// The main-world JavaScript context of one frame's current document.
struct FrameContext {
  std::string session;
  std::int64_t context_id = 0;
  std::string frame_id;
  std::string url;
};

class Host {
 public:
  using ConsoleSink = std::function<void(const ConsoleMessage&)>;
  using EventObserver = std::function<void(const Event&)>;

  // Starts the browser and puts interception and auto-attachment in place. The bridge must
  // outlive the host.
  static Result<std::unique_ptr<Host>> start(shell::EngineBridge& bridge, HostOptions options);
  // Ends the browser and removes its profile folder. Answers the bridge gives later are dropped.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // --- The event loop ---------------------------------------------------------------------------
  // One round: waits up to `wait`, handles what arrived. False once the browser is gone.
  bool pump(std::chrono::milliseconds wait);
  // Pumps until `done` holds (true) or the timeout passes or the browser is gone (false).
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  bool browser_running() const { return client_->connected(); }

  // --- Direct DevTools access (tools and tests) -------------------------------------------------
  std::int64_t send(std::string_view session, std::string_view method, Json params = Json::object(),
                    DevToolsClient::ReplyHandler on_reply = {});
  // Not from inside handlers or observers.
  Result<Json> call(std::string_view session, std::string_view method, Json params = Json::object(),
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Every event, after the host has handled it. Returns an id for remove_event_observer.
  int add_event_observer(EventObserver observer);
  void remove_event_observer(int id);
  void set_console_sink(ConsoleSink sink) { console_sink_ = std::move(sink); }

  // --- Targets -----------------------------------------------------------------------------------
  // The session of an attached target once its document scripts are in place and it runs.
  std::optional<std::string> ready_session(std::string_view target_id) const;
  // The earliest attached top-level page that is ready (the browser's first window).
  std::optional<std::string> first_page_session() const;
  // The documents in the frame trees of `root_session` and of every frame target attached below
  // it (out-of-process iframes), each with its current URL.
  std::vector<FrameContext> frames(std::string_view root_session) const;
  // Whether `session` is `root` or a target attached (transitively) below it.
  bool in_session_tree(std::string_view session, std::string_view root) const;
  // Navigates the browser's first page once its scripts are in place. A navigation the engine
  // could not complete (an unreachable address) is no error: the page shows the engine's error
  // page and `load_error` says why.
  struct FirstPage {
    std::string session;
    std::string target_id;
    std::string load_error;  // "net::ERR_NAME_NOT_RESOLVED", or empty
  };
  Result<FirstPage> open_first_page(const std::string& url, std::chrono::milliseconds timeout);

  // --- Test switches -----------------------------------------------------------------------------
  // The next `count` requests to http://ipc.* fail as network errors without reaching the
  // bridge (a blocked endpoint; pre-flights count too).
  void fail_next_ipc_requests(int count) { ipc_failures_left_ = count; }

  // While on, requests to the served origin fail as with no network and every document sees the
  // network gone (navigator.onLine false, `offline`; requests that would leave the machine fail
  // too); the bridge and the local origin are answered as always. Off again, `online` fires.
  void set_offline(bool offline);
  bool offline() const { return offline_; }

  // How many windows pages asked for (and did not get) so far.
  int refused_windows() const { return targets_.refused_windows(); }

  pid_t browser_pid() const { return client_->browser_pid(); }
  // Once the browser is gone: how it ended (see DevToolsClient::browser_exit).
  std::optional<BrowserProcess::ExitStatus> browser_exit(std::chrono::milliseconds patience) {
    return client_->browser_exit(patience);
  }
  const std::filesystem::path& profile_dir() const { return client_->process().profile_dir(); }

 private:
  Host(shell::EngineBridge& bridge, std::unique_ptr<DevToolsClient> client,
       std::optional<ServedOrigin> served, bool headless, bool offline);
  void on_event(const Event& event);
  void on_attached(const std::string& parent, const Json& params);
  void on_binding_called(const std::string& session, const Json& params);
  void on_request_paused(const Json& params);
  void fulfill(const std::string& request_id, net::Response response);
  void answer_dropped(const std::string& request_id);
  void fail_request(const std::string& request_id, std::string_view reason = "Failed");
  void emulate_offline(const std::string& session);
  void continue_request(const std::string& request_id);

  shell::EngineBridge& bridge_;
  std::unique_ptr<DevToolsClient> client_;
  std::optional<ServedOrigin> served_;
  // Without a window nobody could answer a page's alert or question: the host does.
  bool answers_dialogs_ = false;
  std::vector<std::string> document_scripts_;  // the message entry, then the bridge's scripts
  TargetTracker targets_;
  devtools::FrameMap frames_;
  std::unordered_set<std::string> awaiting_answer_;  // paused requests the bridge will answer
  int ipc_failures_left_ = 0;
  bool offline_ = false;
  ConsoleSink console_sink_;
  std::map<int, std::shared_ptr<EventObserver>> observers_;
  int next_observer_id_ = 1;
};

}  // namespace duvrel::devhost
