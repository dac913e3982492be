// The browser's own key commands, which WebView2 carries out in its host rather than the page:
// reload (F5, Ctrl+R) and page zoom (Ctrl with plus, minus or 0; Ctrl with the wheel). A headless
// browser does none of them itself, so a runtime carries them out as the settings allow.
#pragma once

#include <string>

#include "webview2_runtime/keys/key_event.h"

namespace duvrel::devtools {

enum class BrowserCommand { none, reload, reload_ignoring_cache, zoom_in, zoom_out, zoom_reset };

// The command a key down asks for (Shift with F5 or Ctrl+R ignores the cache).
BrowserCommand browser_command(const WindowsKey& key);
bool is_zoom_command(BrowserCommand command);

// A document-created script for every frame: the browser (a full one, even headless) carries out
// these keys itself when the page leaves them unhandled, so the script marks them handled as they
// reach the page (which then sees them with defaultPrevented set). Whether they do anything is the
// host's decision, made before the page sees them.
std::string browser_keys_guard_script();

// The browser's zoom factors, from 25 % to 500 %: `steps` up (positive) or down from the one
// nearest `current`, held at the ends.
double step_zoom_factor(double current, int steps);

}  // namespace duvrel::devtools
