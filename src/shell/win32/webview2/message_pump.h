// The nested wait of web view creation: WebView2 finishes its asynchronous steps through window
// messages of this thread, so the thread keeps dispatching them until the step reports back.
#pragma once

#include <functional>

#include "common/result.h"

namespace duvrel::shell::webview2 {

// Dispatches this thread's messages until `done()` is true. If the loop is told to quit first,
// the quit is put back for the outer loop, `*quit_seen` (when given) is set and the wait fails
// (E_ABORT as a WebView2 error).
Result<Unit> pump_messages_until(const std::function<bool()>& done, bool* quit_seen = nullptr);

}  // namespace duvrel::shell::webview2
