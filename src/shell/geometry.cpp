#include "shell/geometry.h"

#include <algorithm>
#include <cmath>

#include "shell/shell_constants.h"

namespace duvrel::shell {

SizeLimits size_limits(const WindowEntry& entry) {
  return SizeLimits{entry.min_width, entry.min_height, entry.max_width, entry.max_height};
}

double scale_factor_from_dpi(std::uint32_t dpi) {
  return dpi == 0 ? 1.0 : static_cast<double>(dpi) / kBaseDpi;
}

std::int32_t to_physical(double logical, double scale) {
  return static_cast<std::int32_t>(std::lround(logical * scale));
}

PhysicalSize to_physical(LogicalSize logical, double scale) {
  return {to_physical(logical.width, scale), to_physical(logical.height, scale)};
}

LogicalSize clamp_to_limits(LogicalSize requested, const SizeLimits& limits) {
  auto clamp = [](double v, const std::optional<double>& lo, const std::optional<double>& hi) {
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
  };
  return {clamp(requested.width, limits.min_width, limits.max_width),
          clamp(requested.height, limits.min_height, limits.max_height)};
}

LogicalPosition centred_position(const CentringInput& in) {
  PhysicalSize outer = to_physical(clamp_to_limits(in.client, in.limits), in.scale);
  if (in.adjusted_empty_rect) {
    outer.width += in.adjusted_empty_rect->right - in.adjusted_empty_rect->left;
    outer.height += -in.adjusted_empty_rect->top;
  }
  const std::int32_t work_width = in.work_area.right - in.work_area.left;
  const std::int32_t work_height = in.work_area.bottom - in.work_area.top;
  // Integer division truncates toward zero, as the formula asks.
  const std::int32_t x = (work_width - outer.width) / 2 + in.work_area.left;
  const std::int32_t y = (work_height - outer.height) / 2 + in.work_area.top;
  return {x / in.scale, y / in.scale};
}

namespace {

// One dimension of a window that had to shrink: centred on its real outer size (margins included,
// so it sits in the middle of the space they leave), but never starting before the work area.
std::int32_t fitted_offset(std::int32_t work_start, std::int32_t work_extent,
                           std::int64_t outer_extent) {
  const std::int64_t offset = (work_extent - outer_extent) / 2;
  return work_start + static_cast<std::int32_t>(std::max<std::int64_t>(offset, 0));
}

}  // namespace

Placement place_window(const PlacementInput& in) {
  const CentringInput& c = in.centring;
  Placement out;
  out.client = to_physical(clamp_to_limits(c.client, c.limits), c.scale);
  const std::int64_t frame_width = std::int64_t{in.frame.right} - in.frame.left;
  const std::int64_t frame_height = std::int64_t{in.frame.bottom} - in.frame.top;
  const std::int64_t work_width = std::int64_t{c.work_area.right} - c.work_area.left;
  const std::int64_t work_height = std::int64_t{c.work_area.bottom} - c.work_area.top;

  bool fitted_width = false, fitted_height = false;
  if (in.fit) {
    // The largest client whose outer window fits; the minimum size wins over the screen.
    auto fit = [&](std::int32_t& client, std::int64_t work, std::uint32_t margin,
                   std::int64_t frame, const std::optional<double>& minimum) {
      const std::int64_t largest = work - margin - frame;
      if (client <= largest) return false;
      const std::int64_t floor = minimum ? to_physical(*minimum, c.scale) : 0;
      client = static_cast<std::int32_t>(std::max(largest, floor));
      return true;
    };
    fitted_width =
        fit(out.client.width, work_width, in.margin.width, frame_width, c.limits.min_width);
    fitted_height =
        fit(out.client.height, work_height, in.margin.height, frame_height, c.limits.min_height);
    out.fitted = fitted_width || fitted_height;
  }

  if (in.centre) {
    LogicalPosition p = centred_position(c);
    if (fitted_width) {
      p.x = fitted_offset(c.work_area.left, static_cast<std::int32_t>(work_width),
                          out.client.width + frame_width) /
            c.scale;
    }
    if (fitted_height) {
      p.y = fitted_offset(c.work_area.top, static_cast<std::int32_t>(work_height),
                          out.client.height + frame_height) /
            c.scale;
    }
    out.position = p;
  }
  return out;
}

namespace {

std::optional<PhysicalSize> track_client(const std::optional<double>& width,
                                         const std::optional<double>& height, double scale,
                                         PhysicalSize system) {
  if (!width && !height) return std::nullopt;
  return PhysicalSize{width ? to_physical(*width, scale) : system.width,
                      height ? to_physical(*height, scale) : system.height};
}

}  // namespace

std::optional<PhysicalSize> min_track_client(const SizeLimits& limits, double scale,
                                             PhysicalSize system_min_track) {
  return track_client(limits.min_width, limits.min_height, scale, system_min_track);
}

std::optional<PhysicalSize> max_track_client(const SizeLimits& limits, double scale,
                                             PhysicalSize system_max_track) {
  return track_client(limits.max_width, limits.max_height, scale, system_max_track);
}

std::optional<PhysicalSize> client_size_after_scale_change(PhysicalSize client, double old_scale,
                                                           double new_scale) {
  if (std::fabs(new_scale - old_scale) < kScaleEpsilon) return std::nullopt;
  auto rescale = [&](std::int32_t v) {
    return static_cast<std::int32_t>(std::lround(v / old_scale * new_scale));
  };
  return PhysicalSize{rescale(client.width), rescale(client.height)};
}

}  // namespace duvrel::shell
