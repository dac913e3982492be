#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/theme_decision.h"

namespace duvrel::shell {
namespace {

TEST(ThemeDecision, Table) {
  constexpr std::uint32_t kWin10_1803 = 17134, kWin10_1809 = 17763, kWin10_1903 = 18362,
                          kWin11 = 22621;
  struct Case {
    std::uint32_t build;
    std::optional<std::uint32_t> apps_use_light_theme;
    std::optional<bool> system_prefers_dark;
    bool high_contrast;
    Theme expected;
  };
  const Case cases[] = {
      // Registry value 0 = dark, 1 = light, on every build that has dark title bars.
      {kWin10_1809, 0, {}, false, Theme::dark},
      {kWin10_1903, 0, {}, false, Theme::dark},
      {kWin11, 0, {}, false, Theme::dark},
      {kWin11, 1, {}, false, Theme::light},
      {kWin10_1809, 1, {}, false, Theme::light},
      // Any value but 0 is light.
      {kWin11, 2, {}, false, Theme::light},
      // The registry value, when readable, outranks the system preference.
      {kWin11, 1, true, false, Theme::light},
      {kWin11, 0, false, false, Theme::dark},
      // Unreadable: the system's app preference decides; none exposed means light.
      {kWin11, {}, true, false, Theme::dark},
      {kWin11, {}, false, false, Theme::light},
      {kWin11, {}, {}, false, Theme::light},
      // High contrast always gives light.
      {kWin11, 0, {}, true, Theme::light},
      {kWin11, {}, true, true, Theme::light},
      // Before build 17763 there are no dark title bars at all.
      {kWin10_1803, 0, {}, false, Theme::light},
      {kWin10_1809 - 1, {}, true, false, Theme::light},
      {7601, 0, {}, false, Theme::light},  // what Wine reports by default
      {0, 0, {}, false, Theme::light},     // build unknown
  };
  for (const Case& c : cases) {
    ThemeSignals s{c.build, c.apps_use_light_theme, c.system_prefers_dark, c.high_contrast};
    std::string name =
        "build " + std::to_string(c.build) + ", value " +
        (c.apps_use_light_theme ? std::to_string(*c.apps_use_light_theme) : "missing") +
        ", system " +
        (c.system_prefers_dark ? (*c.system_prefers_dark ? "dark" : "light") : "none") +
        ", high contrast " + (c.high_contrast ? "on" : "off");
    EXPECT_EQ(decide_system_theme(s), c.expected) << name;
    EXPECT_EQ(decide_window_theme(std::nullopt, s), c.expected) << name;
  }
}

TEST(ThemeDecision, AFixedThemeIgnoresTheSystem) {
  ThemeSignals dark_system{22621, 0, {}, false};
  ThemeSignals light_system{22621, 1, {}, false};
  EXPECT_EQ(decide_window_theme(Theme::light, dark_system), Theme::light);
  EXPECT_EQ(decide_window_theme(Theme::dark, light_system), Theme::dark);
}

TEST(ThemeDecision, DarkModeAttributeByBuild) {
  EXPECT_FALSE(os_supports_dark_title_bar(17762));
  EXPECT_TRUE(os_supports_dark_title_bar(17763));
  EXPECT_EQ(dark_mode_attribute(17763), 19u);
  EXPECT_EQ(dark_mode_attribute(18985), 19u);
  EXPECT_EQ(dark_mode_attribute(18986), 20u);
  EXPECT_EQ(dark_mode_attribute(22621), 20u);
}

}  // namespace
}  // namespace duvrel::shell
