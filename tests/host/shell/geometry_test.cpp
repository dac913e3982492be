#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "manifest/constants.h"
#include "shell/geometry.h"

namespace duvrel::shell {
namespace {

TEST(Geometry, ScaleFactorFromDpi) {
  EXPECT_DOUBLE_EQ(scale_factor_from_dpi(96), 1.0);
  EXPECT_DOUBLE_EQ(scale_factor_from_dpi(120), 1.25);
  EXPECT_DOUBLE_EQ(scale_factor_from_dpi(144), 1.5);
  EXPECT_DOUBLE_EQ(scale_factor_from_dpi(192), 2.0);
  EXPECT_DOUBLE_EQ(scale_factor_from_dpi(0), 1.0);  // a monitor that reports no DPI
}

TEST(Geometry, LogicalToPhysicalRoundsToNearest) {
  EXPECT_EQ(to_physical(LogicalSize{1280, 820}, 1.0), (PhysicalSize{1280, 820}));
  EXPECT_EQ(to_physical(LogicalSize{1280, 820}, 1.5), (PhysicalSize{1920, 1230}));
  EXPECT_EQ(to_physical(LogicalSize{380, 560}, 1.25), (PhysicalSize{475, 700}));
  EXPECT_EQ(to_physical(LogicalSize{1280, 820}, 1.75), (PhysicalSize{2240, 1435}));
  EXPECT_EQ(to_physical(0.5, 1.0), 1);  // halves go away from zero
  EXPECT_EQ(to_physical(-0.5, 1.0), -1);
  EXPECT_EQ(to_physical(100.4, 1.0), 100);
  EXPECT_EQ(to_physical(333, 1.25), 416);  // 416.25
}

TEST(Geometry, RequestedClientIsHeldWithinTheLimits) {
  SizeLimits limits{380, 560, 1000, std::nullopt};
  LogicalSize small = clamp_to_limits({200, 300}, limits);
  EXPECT_DOUBLE_EQ(small.width, 380);
  EXPECT_DOUBLE_EQ(small.height, 560);
  LogicalSize big = clamp_to_limits({4000, 3000}, limits);
  EXPECT_DOUBLE_EQ(big.width, 1000);
  EXPECT_DOUBLE_EQ(big.height, 3000);  // no maximum height
  // A minimum above the maximum wins.
  EXPECT_DOUBLE_EQ(clamp_to_limits({500, 500}, SizeLimits{600, {}, 400, {}}).width, 600);
}

// The main window's entry, centred on the given work area.
CentringInput main_window_on(PhysicalRect work_area, double scale,
                             std::optional<PhysicalRect> frame) {
  return CentringInput{
      {manifest::kMainWindowWidth, manifest::kMainWindowHeight},
      SizeLimits{manifest::kMainWindowMinWidth, manifest::kMainWindowMinHeight, {}, {}},
      scale,
      frame,
      work_area};
}

TEST(Geometry, CentringFollowsTheFormula) {
  const PhysicalRect windows10_frame{-8, -31, 8, 8};
  const PhysicalRect wine_frame{-4, -23, 4, 4};
  struct Case {
    const char* name;
    CentringInput in;
    double x, y;  // logical
  };
  const Case cases[] = {
      // The frame allowance is 16 x 31: the title bar and upper border, not the lower border.
      {"1920x1040 work area", main_window_on({0, 0, 1920, 1040}, 1.0, windows10_frame), 312, 94},
      // (1080 - 843) / 2 = 118.5 truncates to 118.
      {"Wine's frame on 1920x1080", main_window_on({0, 0, 1920, 1080}, 1.0, wine_frame), 316, 118},
      {"work area not at the origin", main_window_on({1920, 40, 3840, 1080}, 1.0, windows10_frame),
       1920 + 312, 40 + 94},
      {"work area left of the primary origin",
       main_window_on({-1920, 0, 0, 1040}, 1.0, windows10_frame), -1920 + 312, 94},
      // Smaller than the window: negative offsets, truncated toward zero (-148.5 -> -148).
      {"small work area", main_window_on({0, 0, 1000, 700}, 1.0, windows10_frame), -148, -75},
      // 1920x1230 client at 1.5; (2560 - 1936) / 2 = 312, (1400 - 1261) / 2 = 69.5 -> 69.
      {"scale 1.5", main_window_on({0, 0, 2560, 1400}, 1.5, windows10_frame), 312 / 1.5, 69 / 1.5},
      {"no decorations", main_window_on({0, 0, 1920, 1040}, 1.0, std::nullopt), 320, 110},
  };
  for (const Case& c : cases) {
    LogicalPosition p = centred_position(c.in);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
    // Back to physical, the position is the whole-pixel result of the formula.
    EXPECT_EQ(to_physical(p.x, c.in.scale), std::lround(c.x * c.in.scale)) << c.name;
  }
}

TEST(Geometry, CentringUsesTheClientHeldWithinItsLimits) {
  CentringInput in = main_window_on({0, 0, 1920, 1040}, 1.0, PhysicalRect{-8, -31, 8, 8});
  in.client = {100, 100};  // below the 380 x 560 minimum
  LogicalPosition p = centred_position(in);
  EXPECT_DOUBLE_EQ(p.x, (1920 - (380 + 16)) / 2);
  EXPECT_DOUBLE_EQ(p.y, (1040 - (560 + 31)) / 2);
}

// The main window as start-up places it: centred and kept within the work area, with the same frame
// for centring's allowance and for the window itself (as on Windows 10 and under Wine).
PlacementInput main_window_placed(PhysicalRect work_area, double scale, PhysicalRect frame,
                                  PhysicalMargin margin = {}) {
  return PlacementInput{main_window_on(work_area, scale, frame), frame, /*centre=*/true,
                        /*fit=*/true, margin};
}

TEST(Geometry, PlacementKeepsTheWindowWithinTheWorkArea) {
  const PhysicalRect windows10_frame{-8, -31, 8, 8};
  const PhysicalRect wine_frame{-4, -23, 4, 4};
  const PhysicalRect frame_at_125{-10, -38, 10, 10};
  const PhysicalRect frame_at_150{-12, -46, 12, 12};
  struct Case {
    const char* name;
    PlacementInput in;
    PhysicalSize client;
    PhysicalPoint position;  // physical
    bool fitted;
  };
  const Case cases[] = {
      // Where the window fits, the centring formula's position and the requested size, unchanged.
      {"1920x1040",
       main_window_placed({0, 0, 1920, 1040}, 1.0, windows10_frame),
       {1280, 820},
       {312, 94},
       false},
      {"Wine 1920x1080",
       main_window_placed({0, 0, 1920, 1080}, 1.0, wine_frame),
       {1280, 820},
       {316, 118},
       false},
      {"2560x1400 at 1.5",
       main_window_placed({0, 0, 2560, 1400}, 1.5, frame_at_150),
       {1920, 1230},
       {308, 62},
       false},
      // The school laptop: 1366 x 728. The formula would give y = -65; the height shrinks so the
      // whole outer window fills the work area's height, the width still centres as before.
      {"1366x728",
       main_window_placed({0, 0, 1366, 728}, 1.0, windows10_frame),
       {1280, 689},
       {35, 0},
       true},
      {"Wine 1366x768",
       main_window_placed({0, 0, 1366, 768}, 1.0, wine_frame),
       {1280, 741},
       {39, 0},
       true},
      {"Wine 1280x720",
       main_window_placed({0, 0, 1280, 720}, 1.0, wine_frame),
       {1272, 693},
       {0, 0},
       true},
      // 1920 x 1080 at 150 %: 1920 x 1230 asked, both dimensions shrink.
      {"1920x1040 at 1.5",
       main_window_placed({0, 0, 1920, 1040}, 1.5, frame_at_150),
       {1896, 982},
       {0, 0},
       true},
      // 1366 x 768 at 125 %: even the minimum height (700) with the frame is taller than the work
      // area, so the window starts at its top and its lower border hangs 20 pixels below.
      {"1366x728 at 1.25",
       main_window_placed({0, 0, 1366, 728}, 1.25, frame_at_125),
       {1346, 700},
       {0, 0},
       true},
      // The work area elsewhere on the desktop: offsets from its own origin.
      {"1366x728 right of the primary",
       main_window_placed({1920, 40, 3286, 768}, 1.0, windows10_frame),
       {1280, 689},
       {1920 + 35, 40},
       true},
      {"1366x728 left of the primary",
       main_window_placed({-1366, 0, 0, 728}, 1.0, windows10_frame),
       {1280, 689},
       {-1366 + 35, 0},
       true},
      // Even the 380 x 560 minimum is too tall: the minimum holds, the title bar starts at the top
      // and the rest hangs below the work area.
      {"800x500",
       main_window_placed({0, 0, 800, 500}, 1.0, windows10_frame),
       {784, 560},
       {0, 0},
       true},
      {"1280x720 at 1.5",
       main_window_placed({0, 0, 1280, 720}, 1.5, frame_at_150),
       {1256, 840},
       {0, 0},
       true},
      // A margin kept free (preventOverflow): the space it leaves is shared on both sides; a
      // dimension that still fits keeps the formula's offset.
      {"margin 100 x 300",
       main_window_placed({0, 0, 1920, 1040}, 1.0, windows10_frame, {100, 300}),
       {1280, 701},
       {312, 150},
       true},
      {"margin at 1.25",
       main_window_placed({0, 0, 1920, 1040}, 1.25, frame_at_125, {0, 200}),
       {1600, 792},
       {150, 100},
       true},
      // A margin wider than the screen leaves only the minimum, centred on its outer size.
      {"margin beyond the screen",
       main_window_placed({0, 0, 1920, 1040}, 1.0, windows10_frame, {4000, 4000}),
       {380, 560},
       {(1920 - 396) / 2, (1040 - 599) / 2},
       true},
  };
  for (const Case& c : cases) {
    const Placement p = place_window(c.in);
    EXPECT_EQ(p.client, c.client) << c.name << ": " << p.client.width << "x" << p.client.height;
    EXPECT_EQ(p.fitted, c.fitted) << c.name;
    ASSERT_TRUE(p.position.has_value()) << c.name;
    const double scale = c.in.centring.scale;
    const PhysicalPoint physical{to_physical(p.position->x, scale),
                                 to_physical(p.position->y, scale)};
    EXPECT_EQ(physical, c.position) << c.name << ": " << physical.x << "," << physical.y;
    // Whatever the screen, the title bar starts inside the work area.
    EXPECT_GE(physical.x, c.in.centring.work_area.left) << c.name;
    EXPECT_GE(physical.y, c.in.centring.work_area.top) << c.name;
  }
}

TEST(Geometry, PlacementWithoutCentringOrFitting) {
  const PhysicalRect frame{-8, -31, 8, 8};
  // preventOverflow on a window that is not centred: the size is fitted, the position is not ours.
  PlacementInput in = main_window_placed({0, 0, 1366, 728}, 1.0, frame);
  in.centre = false;
  Placement p = place_window(in);
  EXPECT_EQ(p.client, (PhysicalSize{1280, 689}));
  EXPECT_FALSE(p.position.has_value());
  // Neither: the requested client within its limits, nothing else.
  in.fit = false;
  in.centring.client = {100, 5000};
  p = place_window(in);
  EXPECT_EQ(p.client, (PhysicalSize{380, 5000}));
  EXPECT_FALSE(p.fitted);
  EXPECT_FALSE(p.position.has_value());
}

TEST(Geometry, TrackingLimitsFollowTheScale) {
  const SizeLimits main_limits{380, 560, {}, {}};
  const PhysicalSize system_min{136, 39};
  EXPECT_EQ(min_track_client(main_limits, 1.0, system_min), (PhysicalSize{380, 560}));
  EXPECT_EQ(min_track_client(main_limits, 1.25, system_min), (PhysicalSize{475, 700}));
  EXPECT_EQ(min_track_client(main_limits, 1.5, system_min), (PhysicalSize{570, 840}));
  // The main window has no maximum: Windows' own stays.
  EXPECT_EQ(max_track_client(main_limits, 1.0, PhysicalSize{1940, 1100}), std::nullopt);
  EXPECT_EQ(min_track_client(SizeLimits{}, 1.0, system_min), std::nullopt);
  // Only one dimension limited: the other takes the system's tracking value.
  EXPECT_EQ(min_track_client(SizeLimits{{}, 560, {}, {}}, 2.0, system_min),
            (PhysicalSize{136, 1120}));
  EXPECT_EQ(max_track_client(SizeLimits{{}, {}, 900, {}}, 1.0, PhysicalSize{1940, 1100}),
            (PhysicalSize{900, 1100}));
}

TEST(Geometry, ScaleChangeKeepsTheLogicalClientSize) {
  EXPECT_EQ(client_size_after_scale_change({1280, 820}, 1.0, 1.5), (PhysicalSize{1920, 1230}));
  EXPECT_EQ(client_size_after_scale_change({1920, 1230}, 1.5, 1.0), (PhysicalSize{1280, 820}));
  EXPECT_EQ(client_size_after_scale_change({1280, 820}, 1.0, 1.25), (PhysicalSize{1600, 1025}));
  EXPECT_EQ(client_size_after_scale_change({1001, 701}, 1.25, 1.75), (PhysicalSize{1401, 981}));
  // Within the machine epsilon the scale has not changed: nothing to resize.
  const double eps = std::numeric_limits<double>::epsilon();
  EXPECT_EQ(client_size_after_scale_change({1280, 820}, 1.0, 1.0), std::nullopt);
  EXPECT_EQ(client_size_after_scale_change({1280, 820}, 1.0, 1.0 + eps / 2), std::nullopt);
  EXPECT_NE(client_size_after_scale_change({1280, 820}, 1.0, 1.0 + 2 * eps), std::nullopt);
}

}  // namespace
}  // namespace duvrel::shell
