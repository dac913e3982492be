#include <gtest/gtest.h>

#include "refused_window_fields.h"
#include "shell/window_fields.h"

namespace duvrel::shell {
namespace {

TEST(WindowFields, RefusesEachFieldTheShellDoesNotApplyByItsKey) {
  EXPECT_EQ(unsupported_window_field(WindowEntry{}), std::nullopt);
  for (const test::RefusedField& field : test::kRefusedWindowFields) {
    WindowEntry entry;
    field.ask(entry);
    EXPECT_EQ(unsupported_window_field(entry), field.key);
  }
  // The first in key order is named when several are asked for.
  WindowEntry both;
  both.parent = "other";
  both.transparent = true;
  EXPECT_EQ(unsupported_window_field(both), "transparent");
}

TEST(WindowFields, AcceptsTheFieldsTheShellApplies) {
  WindowEntry entry;
  entry.closable = false;
  entry.focusable = false;
  entry.no_redirection_bitmap = true;
  entry.background_color = Color{1, 2, 3, 255};
  entry.prevent_overflow = PhysicalMargin{10, 20};
  entry.always_on_top = true;
  entry.decorations = false;
  entry.maximized = true;
  entry.shadow = true;  // the default, said out loud
  EXPECT_EQ(unsupported_window_field(entry), std::nullopt);
}

TEST(WindowFields, OverflowMarginFromTheEntry) {
  WindowEntry entry;
  EXPECT_FALSE(overflow_margin(entry).has_value());
  entry.prevent_overflow = false;
  EXPECT_FALSE(overflow_margin(entry).has_value());
  entry.prevent_overflow = true;
  ASSERT_TRUE(overflow_margin(entry).has_value());
  EXPECT_EQ(overflow_margin(entry)->width, 0u);
  EXPECT_EQ(overflow_margin(entry)->height, 0u);
  entry.prevent_overflow = PhysicalMargin{40, 4294967295u};
  ASSERT_TRUE(overflow_margin(entry).has_value());
  EXPECT_EQ(overflow_margin(entry)->width, 40u);
  EXPECT_EQ(overflow_margin(entry)->height, 4294967295u);
}

}  // namespace
}  // namespace duvrel::shell
