// The replay's process failures and hangs: "process_failed" steps raise ProcessFailed (and, for
// the browser process, the environment's BrowserProcessExited) as scripted, once or repeated;
// "page_hang" steps make the page stop answering scripts and answer again. The web view the
// replay drives is always the latest one the host navigated: after the host has made a new one,
// the steps go to that.
#pragma once

#include <functional>

#include "webview2_runtime/objects/webview.h"

namespace duvrel::standin {

// The web view the host navigated last (null before the first navigation).
ComPtr<Webview> latest_webview();
void set_latest_webview(ComPtr<Webview> webview);

// While the page hangs, ExecuteScript completions wait and are delivered when it answers again.
bool page_hung();
void hold_until_answering(std::function<void()> answer);

// The top-level window's place and show state, for the record.
Json window_state(HWND window);

// Step "process_failed": kind (name as in ProcessFailureKinds below, or the SDK's number), reason
// (name or number) ["unexpected"], exit_code [1], description [""], module [""], frames
// [{"name", "source", "id"}...] [], repeat [1], interval_ms between repeats [1000], delay_ms before
// the first [0]. `done` gets {"raised", "handlers" (at the first raise), "window"}.
// Step "page_hang": hung (bool). `done` gets {"released": answers delivered now}.
void process_failed_step(const Json& step, std::function<void(Json)> done);
void page_hang_step(const Json& step, std::function<void(Json)> done);

}  // namespace duvrel::standin
