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
