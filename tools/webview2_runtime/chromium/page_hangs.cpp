// A page that stops responding, found as WebView2 finds it: a cheap round trip to the page's
// renderer (Runtime.evaluate of "0") every second; one unanswered for 5 s raises ProcessFailed
// with RENDER_PROCESS_UNRESPONSIVE (exit code STILL_ACTIVE, as WebView2 gives it), again every
// few seconds while it lasts. The answer, when it comes, ends the hang without an event.
#include "chromium_engine.h"
#include "webview2_runtime/objects/process_failure.h"

namespace duvrel::chromium_runtime {
namespace {

constexpr UINT kProbeEveryMs = 1000;
constexpr ULONGLONG kUnresponsiveAfterMs = 5000;
constexpr ULONGLONG kReportAgainAfterMs = 3000;

}  // namespace

void ChromiumEngine::start_probe() {
  probe_ = Probe{probe_.epoch + 1};
  probe_tick(probe_.epoch);
}

void ChromiumEngine::stop_probe() { probe_ = Probe{probe_.epoch + 1}; }

void ChromiumEngine::probe_tick(unsigned epoch) {
  if (epoch != probe_.epoch) return;
  standin::post_after(kProbeEveryMs, [this, epoch] { probe_tick(epoch); });
  if (!webview_ || closed_ || !devtools_ || !devtools_->connected() || page_session_.empty())
    return;
  // A renderer that has gone is not hanging: its end was reported, and the hang with it.
  if (devtools_->crashed(page_session_)) {
    probe_.outstanding = false;
    return;
  }
  const ULONGLONG now = GetTickCount64();
  if (!probe_.outstanding) {
    probe_.outstanding = true;
    probe_.sent = now;
    probe_.reported = 0;
    devtools_->send(page_session_, "Runtime.evaluate", {{"expression", "0"}},
                    [this, epoch](const Json&, const std::string&) {
                      // Any answer, an error too, came from a renderer that responds.
                      if (epoch == probe_.epoch) probe_.outstanding = false;
                    });
    return;
  }
  if (now - probe_.sent < kUnresponsiveAfterMs) return;
  if (probe_.reported != 0 && now - probe_.reported < kReportAgainAfterMs) return;
  probe_.reported = now;
  standin::ProcessFailure failure;
  failure.kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
  failure.reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE;
  failure.exit_code = STILL_ACTIVE;
  failure.process_description = L"renderer";
  ComPtr<Webview> webview = webview_;
  webview->raise_process_failed(failure);
}

}  // namespace duvrel::chromium_runtime
