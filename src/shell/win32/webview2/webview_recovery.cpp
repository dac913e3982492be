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

}  // namespace

void WebViewHost::post(std::function<void()> work) {
  if (!services_.post_to_main) return;
  services_.post_to_main([host = guard_.weak(), work = std::move(work)] {
    if (host.get() != nullptr) work();
  });
}

void WebViewHost::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  if (args == nullptr || state_ == HostState::ended) return;
  const RecoveryAction action =
      policy_.on_failure(read_failure(args), Clock::now(), first_navigation_completed_);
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
  }
}

void WebViewHost::recreate() {
  if (state_ != HostState::live && state_ != HostState::asking) return;
  const HostState resume = state_;
  state_ = HostState::recreating;
  // The documents are gone: requests the bridge holds for them end; answers still on their way
  // find no router any more.
  if (services_.bridge) services_.bridge->release_held_requests();
  release_webview();
  router_.reset();
  frames_.reset();
  webview_.Reset();
  forget_environment();
  // The same creation as the first, in the same window (left where and as it is).
  bool quit = false;
  Result<Unit> created = create(quit);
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
  const HangAnswer answer =
      webview2::ask_about_hang(parent_, widen(entry_.title), [this](HWND d) { hang_dialog_ = d; });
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
  std::string message(kWebViewKeepsFailing);
  if (!policy_.recent_failures().empty()) {
    message += ": " + describe_failure(policy_.recent_failures().back());
  }
  fatal(message);
}

}  // namespace duvrel::shell::webview2
