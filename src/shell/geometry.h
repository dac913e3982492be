// Window geometry rules of the shell: logical <-> physical pixels, centring, fitting the work
// area, tracking limits and the resize on a scale change. Pure arithmetic, so both builds test it.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/window_entry.h"

namespace duvrel::shell {

struct PhysicalSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPoint&, const PhysicalPoint&) = default;
};

// A rectangle as the OS reports it (right and bottom exclusive).
struct PhysicalRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct SizeLimits {
  std::optional<double> min_width, min_height, max_width, max_height;
};

SizeLimits size_limits(const WindowEntry& entry);

// A monitor's scale: its effective DPI / 96; 1.0 when the DPI is unknown (0).
double scale_factor_from_dpi(std::uint32_t dpi);

// Logical -> physical: multiply by the scale and round to the nearest pixel (halves away from 0).
std::int32_t to_physical(double logical, double scale);
PhysicalSize to_physical(LogicalSize logical, double scale);

// The requested client size held within the limits (a minimum wins over a smaller maximum).
LogicalSize clamp_to_limits(LogicalSize requested, const SizeLimits& limits);

// What centring needs to know about the window and its monitor.
struct CentringInput {
  LogicalSize client;
  SizeLimits limits;
  double scale = 1.0;
  // An empty rectangle grown by AdjustWindowRect for the overlapped frame; absent for a window
  // without decorations or when AdjustWindowRect failed.
  std::optional<PhysicalRect> adjusted_empty_rect;
  PhysicalRect work_area;
};

// Centres the window in the work area: the outer size is the physical client size plus the
// frame's added width and its title bar and upper border only (the lower border is not counted),
// and each offset divides truncating toward zero, so a work area smaller than the window gives a
// negative offset. The result is logical (physical / scale).
LogicalPosition centred_position(const CentringInput& in);

// What placing a new window needs: centring's input, the window's own frame and whether (and with
// what margin) it must be kept within the work area.
struct PlacementInput {
  CentringInput centring;
  // The window's own frame: an empty rectangle grown by AdjustWindowRectEx for its styles at the
  // creation scale (all four sides, unlike centring's allowance).
  PhysicalRect frame;
  bool centre = false;
  // Keep the whole outer window within the work area less `margin` (a centred window always is;
  // `preventOverflow` asks it of any window).
  bool fit = false;
  PhysicalMargin margin;
};

struct Placement {
  PhysicalSize client;                      // the client size to create the window with
  std::optional<LogicalPosition> position;  // present when the window is centred
  bool fitted = false;                      // the client was shrunk to fit
};

// Where and how large a new window is made. A window that fits keeps its requested client size
// and, when centred, exactly the position `centred_position` gives. A window whose outer size does
// not fit the work area less the margin is shrunk in that dimension until it does (never below
// its minimum size), and a centred one is then centred on its real outer size in that dimension,
// never starting before the work area: its title bar is always on the screen, even when the
// minimum size leaves the rest hanging past the work area's end.
Placement place_window(const PlacementInput& in);

// The client size the tracking limits ask for, in physical pixels at the window's current scale;
// absent when the entry sets no such limit. A dimension that is not limited takes the system's
// tracking value (SM_CXMINTRACK and friends).
std::optional<PhysicalSize> min_track_client(const SizeLimits& limits, double scale,
                                             PhysicalSize system_min_track);
std::optional<PhysicalSize> max_track_client(const SizeLimits& limits, double scale,
                                             PhysicalSize system_max_track);

// The client size that keeps the logical size when the scale changes; absent when the scales
// differ by less than the machine epsilon (nothing to resize).
std::optional<PhysicalSize> client_size_after_scale_change(PhysicalSize client, double old_scale,
                                                           double new_scale);

}  // namespace duvrel::shell
