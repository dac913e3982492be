#include "shell/theme_decision.h"

#include "shell/shell_constants.h"

namespace duvrel::shell {

bool os_supports_dark_title_bar(std::uint32_t os_build) {
  return os_build >= kDarkTitleBarMinBuild;
}

Theme decide_system_theme(const ThemeSignals& signals) {
  if (!os_supports_dark_title_bar(signals.os_build) || signals.high_contrast) return Theme::light;
  const bool dark = signals.apps_use_light_theme ? *signals.apps_use_light_theme == 0
                                                 : signals.system_prefers_dark_apps.value_or(false);
  return dark ? Theme::dark : Theme::light;
}

Theme decide_window_theme(const std::optional<Theme>& fixed, const ThemeSignals& signals) {
  return fixed ? *fixed : decide_system_theme(signals);
}

std::uint32_t dark_mode_attribute(std::uint32_t os_build) {
  return os_build >= kImmersiveDarkModeAttributeBuild ? kImmersiveDarkModeAttribute
                                                      : kImmersiveDarkModeAttributeBefore18986;
}

}  // namespace duvrel::shell
