// Start-up: the companion and the browser, begun at the program's first call into the runtime, and
// the first tab, made and set up as soon as the browser is there. By the time the program asks for
// its web view, the browser's own start has been under way since before the program's window was
// made, and the tab is usually waiting.
#include <cstdio>
#include <thread>

#include "chromium_engine.h"
#include "profile_folder.h"
#include "runtime_config.h"

namespace duvrel::chromium_runtime {

using standin::record;

namespace {

bool same_folder(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// The browser's profile is the user data folder's, which is known this early only when the
// environment names it (WEBVIEW2_USER_DATA_FOLDER); otherwise the browser starts with the
// environment.
void ChromiumEngine::warm_up() {
  if (!devtools_ && standin::environment_variable(L"WEBVIEW2_USER_DATA_FOLDER"))
    open_link(standin::user_data_folder(nullptr));
}

// One browser per process: a second folder while it runs cannot be served.
void ChromiumEngine::start(const std::wstring& data_folder, Done done) {
  if (devtools_) {
    const bool usable =
        devtools_->connected() && same_folder(link_start_->data_folder, data_folder);
    done(usable ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    return;
  }
  if (link_start_ && !same_folder(link_start_->data_folder, data_folder)) {
    if (!starts_.empty()) {
      done(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
      return;
    }
    // Warmed up for another folder: that browser goes unused (its thread drops it).
    record({{"event", "warm_browser_dropped"}});
    link_start_.reset();
  }
  starts_.push_back(std::move(done));
  open_link(data_folder);
  bool finished = false;
  {
    std::lock_guard lock(link_start_->mutex);
    finished = link_start_->finished;
    link_start_->awaited = true;
  }
  // Through the messages in either case, as the runtime's answers come.
  if (finished) standin::post([this] { link_opened(); });
}

// Starting the companion and the browser takes a while: off the UI thread. The thread posts only
// once start() waits, which is after the runtime's dispatcher is there.
void ChromiumEngine::open_link(const std::wstring& data_folder) {
  if (link_start_) return;
  link_start_ = std::make_shared<LinkStart>();
  link_start_->data_folder = data_folder;
  std::string profile_error;
  const std::wstring profile = profile_folder(data_folder, profile_error);
  std::thread([this, state = link_start_, profile, profile_error] {
    std::string error = profile_error;
    bool in_use = false;
    std::unique_ptr<RelayLink> link =
        profile.empty() ? nullptr : RelayLink::open(profile, error, in_use);
    bool awaited = false;
    {
      std::lock_guard lock(state->mutex);
      state->link = std::move(link);
      state->error = std::move(error);
      state->profile_in_use = in_use;
      state->finished = true;
      awaited = state->awaited;
    }
    if (awaited) standin::post([this] { link_opened(); });
  }).detach();
}

void ChromiumEngine::link_opened() {
  if (devtools_ || starts_.empty()) return;  // handled already
  std::unique_ptr<RelayLink> link;
  std::string error;
  bool in_use = false;
  {
    std::lock_guard lock(link_start_->mutex);
    link = std::move(link_start_->link);
    error = link_start_->error;
    in_use = link_start_->profile_in_use;
  }
  std::vector<Done> starts = std::move(starts_);
  starts_.clear();
  if (!link) {
    std::fprintf(stderr, "chromium runtime: %s\n", error.c_str());
    record({{"event", "browser_failed"}, {"error", error}, {"profile_in_use", in_use}});
    // A folder another process's browser holds: what WebView2 answers for a folder whose browser
    // cannot take this environment.
    const HRESULT hr = HRESULT_FROM_WIN32(in_use ? ERROR_INVALID_STATE : ERROR_FILE_NOT_FOUND);
    for (Done& done : starts) done(hr);
    return;
  }
  devtools_ = std::make_unique<DevTools>(
      std::move(link),
      [this](const std::string& session, const std::string& method, const Json& params) {
        on_event(session, method, params);
      },
      [this](const DevTools::BrowserExit& exit) { on_browser_gone(exit); });
  record({{"event", "browser_started"}, {"pid", devtools_->browser_pid()}});
  // Titles and windows a page opens come from target discovery.
  devtools_->send("", "Target.setDiscoverTargets", {{"discover", true}});
  start_downloads();
  open_first_tab();
  for (Done& done : starts) done(S_OK);
}

// The browser's own first tab is the web view's: attached as the browser's auto-attach finds it
// (as the development host takes its first page), with no round trips to make and attach another.
// A browser that opened none gets one made.
void ChromiumEngine::open_first_tab() {
  devtools_->send("", "Target.setAutoAttach",
                  {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}},
                  [this](const Json&, const std::string& error) {
                    if (!error.empty()) {
                      first_tab_ready(E_FAIL);
                    } else if (page_target_.empty()) {
                      // Attached as it is made, like any page of the browser's.
                      devtools_->send("", "Target.createTarget", {{"url", "about:blank"}});
                    }
                  });
}

// The tab and its session, set up with everything that does not need the program's web view.
void ChromiumEngine::adopt_first_tab(const std::string& session, const std::string& target) {
  page_target_ = target;
  page_session_ = session;
  sessions_[page_session_].target_id = page_target_;
  set_up_session(page_session_, true, [this] { first_tab_ready(S_OK); });
}

void ChromiumEngine::environment_created(ICoreWebView2Environment* environment) {
  if (devtools_ && devtools_->connected()) environments_.emplace_back(environment);
}

void ChromiumEngine::first_tab_ready(HRESULT hr) {
  // The set-up's last answer also comes when the line broke: the tab is no use then.
  if (!devtools_ || !devtools_->connected()) hr = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  first_tab_ = hr;
  if (page_waiting_) finish_page(std::exchange(page_waiting_, nullptr));
}

void ChromiumEngine::create_page(ComPtr<Controller> controller, Done done) {
  if (!devtools_ || !devtools_->connected() || webview_) {
    done(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    return;
  }
  controller_ = controller;
  webview_ = controller->webview();
  if (first_tab_) {
    finish_page(std::move(done));
  } else {
    page_waiting_ = std::move(done);
  }
}

// The program's part of the tab: its requests, scripts, settings, bounds and the window.
void ChromiumEngine::finish_page(Done done) {
  if (FAILED(*first_tab_)) {
    done(*first_tab_);
    return;
  }
  update_interception();
  sync_scripts(page_session_);
  apply_settings();
  apply_bounds();
  start_screen();
  if (!evaluate_watch_ && !runtime_config().evaluate_path.empty()) {
    evaluate_watch_ = true;
    watch_evaluate_file();
  }
  start_probe();
  done(S_OK);
}

}  // namespace duvrel::chromium_runtime
