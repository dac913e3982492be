#include "manifest/icon.h"

namespace duvrel::manifest {

// Executables carry no icon resources here; the development host shows the browser's own.
std::optional<Image> load_default_window_icon() { return std::nullopt; }

}  // namespace duvrel::manifest
