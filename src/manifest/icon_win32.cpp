#include "manifest/icon.h"

namespace duvrel::manifest {

// Seam: the Win32 icon loader replaces this with the resource-reading implementation.
std::optional<Image> load_default_window_icon() { return std::nullopt; }

}  // namespace duvrel::manifest
