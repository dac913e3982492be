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
  EXPECT_EQ(to_physical(0.5, 1.0), 1);     // halves go away from zero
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
  return CentringInput{{manifest::kMainWindowWidth, manifest::kMainWindowHeight},
                       SizeLimits{manifest::kMainWindowMinWidth, manifest::kMainWindowMinHeight, {}, {}},
                       scale, frame, work_area};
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
      {"work area left of the primary origin", main_window_on({-1920, 0, 0, 1040}, 1.0, windows10_frame),
       -1920 + 312, 94},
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
  EXPECT_EQ(min_track_client(SizeLimits{{}, 560, {}, {}}, 2.0, system_min), (PhysicalSize{136, 1120}));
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
