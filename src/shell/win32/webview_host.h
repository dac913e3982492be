// What the Win32 shell needs from the web view host. The shell calls these on the main thread.
#pragma once

#include <windows.h>

#include <string>

#include "common/os_random.h"
#include "common/result.h"
#include "manifest/manifest.h"
#include "shell/window_entry.h"

namespace duvrel::bridge {
class PluginRegistry;
}

namespace duvrel::shell {

// Start-up, once the plugins are initialised: what every web view's bridge shares. `plugins`
// must live as long as the process. Without this call web views get a bridge with no plugins.
void set_bridge_sources(const bridge::PluginRegistry& plugins, std::string init_script);

// At event-loop creation: looks for a WebView2 runtime once and remembers the answer.
void detect_webview_runtime();

// At the ready event, right after the window `parent` was created from `entry`: makes its web
// view. With no runtime, announces that to the user and ends the process through fatal().
// Other failures come back as their display text ("WebView2 error: ...").
Result<Unit> create_window_webview(HWND parent, const WindowEntry& entry,
                                   const manifest::Manifest& app_manifest,
                                   const std::string& invoke_key);

}  // namespace duvrel::shell
