// The title bar's light or dark theme: reading what the OS says and switching the bar through DWM.
#pragma once

#include <windows.h>

#include <functional>

#include "shell/theme_decision.h"

namespace duvrel::shell {

// Reads the signals the theme decision needs: the kernel's build number, the user's
// AppsUseLightTheme, the system's app dark-mode preference (where the OS has one) and high
// contrast.
ThemeSignals read_theme_signals();

// Sets a DWM window attribute to a BOOL; DwmSetWindowAttribute in the program, a recorder in tests.
using DwmBoolAttributeSetter = std::function<HRESULT(HWND, DWORD attribute, BOOL value)>;
DwmBoolAttributeSetter default_dwm_setter();

// Switches the title bar to `theme` where the OS has dark title bars (attribute 20, or 19 before
// build 18986); does nothing on older builds, whose title bars are always light. True when the
// attribute was set.
bool apply_title_bar_theme(HWND window, Theme theme, std::uint32_t os_build,
                           const DwmBoolAttributeSetter& set_attribute);

// Redraws a shown window's title bar after its theme changed; the program's does it the way an
// activation change would (Windows 10 redraws the bar only then), a recorder in tests.
using TitleBarRepainter = std::function<void(HWND)>;
TitleBarRepainter default_title_bar_repainter();

}  // namespace duvrel::shell
