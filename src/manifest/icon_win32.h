// The Win32 icon loader's inner step, open to tests that hand it a module of their own and the
// icon metrics to use.
#pragma once

#include <windows.h>

#include <optional>

#include "common/result.h"
#include "manifest/icon.h"

namespace duvrel::manifest {

// What GetSystemMetrics reports for SM_CXICON / SM_CYICON (0 or less means "use 32").
struct IconMetrics {
  int width = 0;
  int height = 0;
};

// Loads icon resource 32512 of `module` as an RGBA image. The error texts are for tests only: the
// program drops them and leaves the icon absent.
Result<Image> load_icon_image(HMODULE module, IconMetrics metrics);

}  // namespace duvrel::manifest
