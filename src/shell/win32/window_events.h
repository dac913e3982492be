// What a web view host may ask of a shell window, by its handle, on the main thread: the window's
// current theme and its theme-changed event.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "shell/window_entry.h"

namespace duvrel::shell {

using ThemeListener = std::function<void(Theme)>;
using ListenerId = std::uint64_t;

// The theme of a shell window; absent for a handle that is not one.
std::optional<Theme> window_theme(HWND window);

// Calls `listener` with the new theme each time the window's theme changes (WM_SETTINGCHANGE or
// the shell's own theme-change message), on the main thread. Absent for a handle that is not a
// shell window. Listeners end with the window; a listener may remove itself while it runs.
std::optional<ListenerId> add_theme_listener(HWND window, ThemeListener listener);
void remove_theme_listener(HWND window, ListenerId id);

// Asks the window to decide its theme again (the shell's own theme-change message, posted).
bool post_theme_refresh(HWND window);

}  // namespace duvrel::shell
