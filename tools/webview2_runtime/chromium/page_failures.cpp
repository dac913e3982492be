// Processes that end: a renderer (Target.targetCrashed, which needs target discovery on) becomes
// ProcessFailed for the page or for the out-of-process frame it ran, and the browser's end
// ProcessFailed plus the environment's BrowserProcessExited. The exit code of a renderer is the
// signal that ended it (errorCode: 9 after kill -9), as Chromium on Linux reports it; one that
// ran out of memory is reported so when the companion heard the renderer say it (its status is
// only "crashed" on Linux).
#include <cstdio>
#include <utility>

#include "chromium_engine.h"
#include "devtools/target_crash.h"
#include "webview2_runtime/objects/process_failure.h"

namespace duvrel::chromium_runtime {
namespace {

using shell::widen;
using standin::record;

COREWEBVIEW2_PROCESS_FAILED_REASON failed_reason(devtools::ProcessEnd end) {
  switch (end) {
    case devtools::ProcessEnd::terminated:
      return COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED;
    case devtools::ProcessEnd::crashed:
      return COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED;
    case devtools::ProcessEnd::out_of_memory:
      return COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY;
    case devtools::ProcessEnd::launch_failed:
      return COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED;
    case devtools::ProcessEnd::unexpected:
      break;
  }
  return COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
}

constexpr int kSigkill = 9;

}  // namespace

void ChromiumEngine::on_target_crashed(const Json& params) {
  const std::optional<devtools::TargetCrash> crash = devtools::read_target_crashed(params);
  if (!crash || !webview_ || closed_) return;
  standin::ProcessFailure failure;
  failure.reason = failed_reason(crash->reason);
  if (devtools_->take_out_of_memory() && crash->reason != devtools::ProcessEnd::terminated) {
    failure.reason = COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY;
  }
  failure.exit_code = static_cast<int>(crash->exit_code);
  if (crash->target_id == page_target_) {
    failure.kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    failure.process_description = L"renderer";
    // The document and its frames went with the process.
    destroy_child_frames();
    navigation_ = 0;
    loading_ = 0;
    repaint_pending_ = true;
    // As the engine would, the dead page is not shown as if it lived.
    if (screen_) screen_->clear();
  } else if (auto frame = frames_.find(crash->target_id); frame != frames_.end()) {
    // An out-of-process frame: its target id is its frame id. The page lives on.
    failure.kind = COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED;
    failure.process_description = L"frame renderer";
    standin::FailedFrame failed;
    failed.source = widen(contexts_.url_of(crash->target_id));
    LPWSTR name = nullptr;
    if (SUCCEEDED(frame->second.frame->get_Name(&name)) && name != nullptr) {
      failed.name = name;
      CoTaskMemFree(name);
    }
    failure.frames.push_back(std::move(failed));
  } else {
    return;  // a worker, another tab: not the web view's
  }
  ComPtr<Webview> webview = webview_;
  webview->raise_process_failed(failure);
}

// The browser is gone (the companion said how, or the line broke): the web view is dead, and the
// next environment the program creates starts a new companion and browser.
void ChromiumEngine::on_browser_gone(const DevTools::BrowserExit& exit) {
  std::fprintf(stderr, "chromium runtime: the browser has gone\n");
  record({{"event", "browser_gone"},
          {"reported", exit.reported},
          {"exitCode", exit.exit_code},
          {"signal", exit.signal}});
  const UINT32 pid = static_cast<UINT32>(devtools_->browser_pid());
  ComPtr<Webview> webview = webview_;
  // A browser that ends after the page asked to close its window (its tab may have been the
  // last one) has not failed the web view: the program was asked to close it.
  const bool was_open = webview && !closed_ && !close_requested_ && !page_waiting_;
  // A controller still being made fails, as WebView2's creation does when its browser goes.
  Done creating = std::exchange(page_waiting_, nullptr);
  std::vector<ComPtr<ICoreWebView2Environment>> environments = std::move(environments_);
  environments_.clear();
  forget_page();
  // The old line may still be in the middle of telling us this: it goes once that is over.
  standin::post([old = std::shared_ptr<DevTools>(std::move(devtools_))] {});

  standin::ProcessFailure failure;
  failure.kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
  failure.process_description = L"browser";
  if (!exit.reported) {
    failure.reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
  } else if (exit.signal != 0) {
    failure.reason = exit.signal == kSigkill ? COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED
                                             : COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED;
    failure.exit_code = static_cast<int>(exit.signal);
  } else {
    failure.reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    failure.exit_code = static_cast<int>(exit.exit_code);
  }
  if (was_open) webview->raise_process_failed(failure);
  if (creating) creating(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  // Every environment of this browser hears of its end, whether or not it made a web view: a
  // handler registered late on the environment still learns of it, as with WebView2. Only a
  // browser that ended of its own accord with status 0 ended normally.
  const bool normal = exit.reported && exit.signal == 0 && exit.exit_code == 0;
  for (const ComPtr<ICoreWebView2Environment>& environment : environments) {
    standin::raise_browser_process_exited(environment.Get(),
                                          normal ? COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL
                                                 : COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED,
                                          pid);
  }
}

void ChromiumEngine::forget_page() {
  // The next start() opens a new link and makes a new first tab.
  stop_probe();
  link_start_.reset();
  first_tab_.reset();
  page_waiting_ = nullptr;
  screen_.reset();
  keyboard_.reset();  // after the view, which sends it messages to the end
  destroy_child_frames();
  sessions_.clear();
  contexts_ = devtools::FrameMap();
  webview_.Reset();
  controller_.Reset();
  page_target_.clear();
  page_session_.clear();
  navigation_ = 0;
  loading_ = 0;
  download_targets_.clear();
  closed_ = false;
  close_requested_ = false;
  repaint_pending_ = false;
  program_document_ = false;
  page_painted_ = false;
  held_frame_.clear();
  applied_ = Metrics{};
}

}  // namespace duvrel::chromium_runtime
