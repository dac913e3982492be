// What the Win32 shell needs from the web view host. The shell calls these on the main thread.
#pragma once

#include <windows.h>

#include <memory>

#include "common/result.h"
#include "shell/startup_assembly.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

// A window's web view as the shell holds it. Its holder keeps it until the window and the event
// loop are gone and destroys it there; the web view itself ends with its window.
class WindowWebView {
 public:
  virtual ~WindowWebView() = default;
};

// At event-loop creation: looks for a WebView2 runtime once and remembers the answer.
void detect_webview_runtime();

// At the ready event, right after the window `parent` was created from `entry`: makes its web
// view, with a bridge borrowing from `app`, which outlives it. With no runtime, announces that to
// the user and ends the process through fatal(). Other failures come back as their display text
// ("runtime error: failed to create webview: WebView2 error: ...").
Result<std::unique_ptr<WindowWebView>> create_window_webview(HWND parent, const WindowEntry& entry,
                                                             const StartupAssembly& app);

}  // namespace duvrel::shell
