// The replay's process failures and hangs: "process_failed" steps raise ProcessFailed (and, for
// the browser process, the environment's BrowserProcessExited) as scripted, once or repeated;
// "browser_process_exited" raises only the environment's event; "creation_fails" makes the next
// environment or controller creation fail; "page_hang" steps make the page stop answering
// scripts and answer again. The web view the
// replay drives is always the latest one the host navigated: after the host has made a new one,
// the steps go to that.
#pragma once

#include <functional>
#include <optional>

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

// Step "browser_process_exited": kind ("failed" or "normal") ["failed"]: the environment of the
// latest web view raises BrowserProcessExited, with no ProcessFailed before it. `done` gets
// {"handlers"}.
void browser_process_exited_step(const Json& step, std::function<void(Json)> done);

// Step "creation_fails": during ("environment" or "controller"), hresult (hex text or number),
// browser_exited [false]: the next creation of that kind completes with `hresult`; for a
// controller, browser_exited first raises BrowserProcessExited on its environment, as when the
// browser ended under the creation. Armed at once; `done` gets {"armed": during}.
void creation_fails_step(const Json& step, std::function<void(Json)> done);
// What the next creation of that kind must fail with (taken: it fails once).
struct CreationFailure {
  HRESULT hresult = E_FAIL;
  bool browser_exited = false;
};
std::optional<CreationFailure> take_creation_failure(bool controller);

// Step "hold_navigations": count [1]: the next `count` navigations the host asks for never start
// (no event at all, as from an engine that has silently lost its browser). `done` gets {"held"}.
void hold_navigations_step(const Json& step, std::function<void(Json)> done);
// Whether this navigation is one of them (then it is dropped).
bool take_held_navigation();

}  // namespace duvrel::standin
