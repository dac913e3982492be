// Window icons made from the manifest's RGBA image.
#pragma once

#include "manifest/icon.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {

// A 32-bit icon with the image's colours and alpha; empty if the OS cannot make it.
unique_hicon icon_from_image(const manifest::Image& image);

}  // namespace duvrel::shell
