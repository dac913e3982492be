// What the host does when one of the engine's processes fails: the recovery policy decides,
// this carries it out on the main thread, outside the engine's own event.
#include <chrono>

#include "common/fatal.h"
#include "shell/shell_constants.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/recovery_dialogs.h"
#include "shell/win32/webview2/webview_host.h"

namespace duvrel::shell::webview2 {
namespace {

using Clock = RecoveryPolicy::Clock;

// The policy's kinds and reasons are WebView2's, in WebView2's order; anything newer is unknown.
ProcessKind kind_of(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  if (kind < COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED ||
      kind > COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED) {
    return ProcessKind::unknown_exited;
  }
  return static_cast<ProcessKind>(kind);
}

FailureReason reason_of(COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  if (reason < COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED ||
      reason > COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE) {
    return FailureReason::unexpected;
  }
  return static_cast<FailureReason>(reason);
}

// The frames a failed render process showed, by address.
std::vector<std::string> failed_frames(ICoreWebView2ProcessFailedEventArgs2* args) {
  std::vector<std::string> out;
  ComPtr<ICoreWebView2FrameInfoCollection> frames;
  ComPtr<ICoreWebView2FrameInfoCollectionIterator> it;
  if (FAILED(args->get_FrameInfosForFailedProcess(&frames)) || !frames ||
      FAILED(frames->GetIterator(&it)) || !it) {
    return out;
  }
  BOOL has = FALSE;
  while (SUCCEEDED(it->get_HasCurrent(&has)) && has) {
    ComPtr<ICoreWebView2FrameInfo> frame;
    LPWSTR source = nullptr;
    if (SUCCEEDED(it->GetCurrent(&frame)) && frame && SUCCEEDED(frame->get_Source(&source))) {
      out.push_back(take_string(source));
    }
    BOOL more = FALSE;
    if (FAILED(it->MoveNext(&more))) break;
  }
  return out;
}

// Everything the runtime tells about the failure: the kind always, the rest where the runtime
// has the later arguments interfaces.
ProcessFailure read_failure(ICoreWebView2ProcessFailedEventArgs* args) {
  ProcessFailure failure;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
  args->get_ProcessFailedKind(&kind);
  failure.kind = kind_of(kind);
  ComPtr<ICoreWebView2ProcessFailedEventArgs2> args2;
  if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args2))) && args2) {
    COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    if (SUCCEEDED(args2->get_Reason(&reason))) failure.reason = reason_of(reason);
    int code = 0;
    if (SUCCEEDED(args2->get_ExitCode(&code))) failure.exit_code = code;
    LPWSTR description = nullptr;
    if (SUCCEEDED(args2->get_ProcessDescription(&description))) {
      failure.process_description = take_string(description);
    }
    failure.frames = failed_frames(args2.Get());
  }
  ComPtr<ICoreWebView2ProcessFailedEventArgs3> args3;
  if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args3))) && args3) {
    LPWSTR module = nullptr;
    if (SUCCEEDED(args3->get_FailureSourceModulePath(&module)))
      failure.module = take_string(module);
  }
  return failure;
}

// What the environment's BrowserProcessExited tells, as the policy takes it.
ProcessFailure browser_exit(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
  ProcessFailure failure;
  failure.kind = ProcessKind::browser_exited;
  failure.reason = kind == COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL
                       ? FailureReason::normal_exit
                       : FailureReason::unexpected;
  return failure;
}

}  // namespace

Result<Unit> WebViewHost::make_webview(bool& quit) {
  for (;;) {
    create_again_ = false;
    creation_step_.reset();
    watch_error_.reset();
    policy_.on_creation_started();
    Result<Unit> made = create(quit);
    // Closed or told to quit meanwhile: the caller ends the host.
    if (state_ == HostState::ended || quit) return made;
    if (!made) {
      // A later step (a setting, a handler) failing is not the browser's doing.
      const std::optional<SystemCode>& code = made.error().code;
      if (!creation_step_ || !code || code->kind != SystemCode::Kind::hresult) return made;
      const RecoveryAction action =
          policy_.on_creation_failed(*creation_step_, code->value, Clock::now());
      if (action == RecoveryAction::report_start_failure) return made;
    } else if (!create_again_ && policy_.instance() != RecoveryPolicy::Instance::lost) {
      return made;
    }
    // The browser went away while the web view was being made: again, within the bounds.
    if (policy_.gave_up()) give_up();
    drop_webview();
  }
}

void WebViewHost::watch_webview(ICoreWebView2Controller* controller) {
  ComPtr<ICoreWebView2> webview;
  if (const HRESULT hr = controller->get_CoreWebView2(&webview); FAILED(hr) || !webview) {
    return;  // create_controller reports it
  }
  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        on_process_failed(args);
        return S_OK;
      });
  if (auto added =
          events_.add_event(webview, &ICoreWebView2::add_ProcessFailed,
                            &ICoreWebView2::remove_ProcessFailed, failed, "add_ProcessFailed");
      !added) {
    watch_error_ = added.error();
    return;
  }
  // The first navigation starting, or failing, is what the watchdog waits for.
  auto seen = [this] {
    policy_.on_navigation_started_or_failed();
    if (host_window_) KillTimer(host_window_.get(), kWatchdogTimer);
  };
  auto starting = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [seen](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
        seen();
        return S_OK;
      });
  auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      [seen](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
        seen();
        return S_OK;
      });
  for (auto added : {events_.add_event(webview, &ICoreWebView2::add_NavigationStarting,
                                       &ICoreWebView2::remove_NavigationStarting, starting,
                                       "add_NavigationStarting"),
                     events_.add_event(webview, &ICoreWebView2::add_NavigationCompleted,
                                       &ICoreWebView2::remove_NavigationCompleted, completed,
                                       "add_NavigationCompleted")}) {
    if (!added) watch_error_ = added.error();
  }
  const Clock::time_point now = Clock::now();
  policy_.on_created(now);
  if (const std::optional<Clock::time_point> deadline = policy_.watchdog_deadline();
      deadline && host_window_) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
    SetTimer(host_window_.get(), kWatchdogTimer, static_cast<UINT>(ms.count()), nullptr);
  }
}

Result<Unit> WebViewHost::watch_environment() {
  ComPtr<ICoreWebView2Environment5> environment5;
  // A runtime without it has only ProcessFailed (and the watchdog).
  if (FAILED(environment_.As(&environment5))) return Unit{};
  auto exited = make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
      [this, generation = generation_](ICoreWebView2Environment*,
                                       ICoreWebView2BrowserProcessExitedEventArgs* args) {
        COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind = COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED;
        if (args != nullptr) args->get_BrowserProcessExitKind(&kind);
        // An earlier web view's environment, still telling: that failure was handled.
        if (generation == generation_) on_failure(browser_exit(kind));
        return S_OK;
      });
  return events_.add_event(environment5, &ICoreWebView2Environment5::add_BrowserProcessExited,
                           &ICoreWebView2Environment5::remove_BrowserProcessExited, exited,
                           "add_BrowserProcessExited");
}

void WebViewHost::on_watchdog() {
  if (host_window_) KillTimer(host_window_.get(), kWatchdogTimer);
  if (state_ == HostState::ended) return;
  act(policy_.on_watchdog(Clock::now()));
}

void WebViewHost::post(std::function<void()> work) {
  if (!services_.post_to_main) return;
  services_.post_to_main([host = guard_.weak(), work = std::move(work)] {
    if (host.get() != nullptr) work();
  });
}

void WebViewHost::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  if (args != nullptr) on_failure(read_failure(args));
}

void WebViewHost::on_failure(const ProcessFailure& failure) {
  if (state_ == HostState::ended) return;
  const RecoveryAction action =
      policy_.on_failure(failure, Clock::now(), first_navigation_completed_);
  if (action == RecoveryAction::nothing) return;
  // Not inside the engine's event: a recreation lets go of the web view raising it.
  const unsigned generation = generation_;
  post([this, action, generation] {
    // What a replaced web view asked for no longer applies; giving up always does.
    if (generation == generation_ || action == RecoveryAction::give_up) act(action);
  });
}

void WebViewHost::act(RecoveryAction action) {
  // Whatever ended the hang also ends its question.
  if (hang_dialog_ != nullptr && !policy_.hang()) close_hang_dialog(hang_dialog_);
  switch (action) {
    case RecoveryAction::nothing:
      return;
    case RecoveryAction::reload:
      if (has_webview()) webview_->Reload();
      return;
    case RecoveryAction::navigate_to_start:
      if (has_webview()) {
        if (const std::optional<std::string> address = start_address(entry_)) {
          webview_->Navigate(widen(*address).c_str());
        } else {
          webview_->Reload();
        }
      }
      return;
    case RecoveryAction::recreate:
      recreate();
      return;
    case RecoveryAction::ask_wait_or_reload:
      ask_about_hang();
      return;
    case RecoveryAction::give_up:
      give_up();
    case RecoveryAction::report_start_failure:
      return;  // only a creation gets it, and make_webview reports it
  }
}

void WebViewHost::recreate() {
  // Asked for during a creation's wait: that creation goes round again when its wait returns.
  if (state_ == HostState::creating || state_ == HostState::recreating) {
    create_again_ = true;
    return;
  }
  if (state_ != HostState::live && state_ != HostState::asking) return;
  const HostState resume = state_;
  state_ = HostState::recreating;
  drop_webview();
  // The same creation as the first, in the same window (left where and as it is).
  bool quit = false;
  Result<Unit> created = make_webview(quit);
  // Closed meanwhile: the program ends as it would have.
  if (state_ == HostState::ended) {
    release_webview();
    return;
  }
  if (quit) {
    end(EndReason::quit);
    return;
  }
  if (created) created = show();
  if (!created) fatal(std::string(kRuntimeErrorPrefix) + created.error().message);
  state_ = resume;
}

void WebViewHost::probe_page() {
  if (!has_webview()) return;
  auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      [weak = guard_.weak(), generation = generation_](HRESULT error, LPCWSTR) {
        WebViewHost* host = weak.get();
        if (host == nullptr || host->generation_ != generation || FAILED(error)) return S_OK;
        host->policy_.on_script_round_trip();
        if (host->hang_dialog_ != nullptr) close_hang_dialog(host->hang_dialog_);
        return S_OK;
      });
  webview_->ExecuteScript(L"0", done.Get());
}

void WebViewHost::ask_about_hang() {
  // One question at a time, and none once the page has answered.
  if (state_ != HostState::live || !policy_.hang()) return;
  probe_page();
  state_ = HostState::asking;
  const HangAnswer answer = webview2::ask_about_hang(parent_, widen(entry_.title), [this](HWND d) {
    hang_dialog_ = d;
    // The page may have answered while the question was still being made.
    if (d != nullptr && !policy_.hang()) close_hang_dialog(d);
  });
  hang_dialog_ = nullptr;
  if (state_ == HostState::ended) return;
  state_ = HostState::live;
  // Ended meanwhile (the page answered, or its renderer went): nothing left to decide.
  if (!policy_.hang()) return;
  act(policy_.on_unresponsive_answer(answer == HangAnswer::reload, Clock::now()));
}

void WebViewHost::give_up() {
  state_ = HostState::asking;
  show_keeps_failing(parent_, policy_.report());
  // That dialog was the person's; the report goes only to standard error.
  set_fatal_presenter(nullptr);
  std::string message(kWebViewKeepsFailing);
  if (!policy_.recent_failures().empty()) {
    message += ": " + describe_failure(policy_.recent_failures().back());
  }
  fatal(message);
}

}  // namespace duvrel::shell::webview2
