// Which theme a window's title bar takes, from what the OS reports. Pure decisions, so both
// builds test them; the Win32 shell reads the signals and applies the outcome.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/window_entry.h"

namespace duvrel::shell {

struct ThemeSignals {
  // The OS build number as the kernel reports it (not the compatibility-shimmed version).
  std::uint32_t os_build = 0;
  // HKCU\...\Themes\Personalize\AppsUseLightTheme; absent when it cannot be read.
  std::optional<std::uint32_t> apps_use_light_theme;
  // The system's own dark-mode preference for applications; absent where the OS exposes none.
  std::optional<bool> system_prefers_dark_apps;
  bool high_contrast = false;
};

bool os_supports_dark_title_bar(std::uint32_t os_build);

// Dark when the OS has dark title bars, the user's app mode is dark (the registry value is 0, or,
// when it cannot be read, the system prefers dark apps) and high contrast is off; light otherwise.
Theme decide_system_theme(const ThemeSignals& signals);

// A window with a theme of its own keeps it; one without follows the system.
Theme decide_window_theme(const std::optional<Theme>& fixed, const ThemeSignals& signals);

// The DWM attribute that switches the title bar, for builds that have dark title bars.
std::uint32_t dark_mode_attribute(std::uint32_t os_build);

}  // namespace duvrel::shell
