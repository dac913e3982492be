// The default window icon: an RGBA image loaded from the executable's icon resource.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace duvrel::manifest {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel (R, G, B, A), rows top to bottom
};

// Loads the icon resource of the running executable. Absent on any failure, silently; absent on
// platforms without executable icon resources.
std::optional<Image> load_default_window_icon();

}  // namespace duvrel::manifest
