#include "shell/win32/icon.h"

#include <cstring>
#include <vector>

namespace duvrel::shell {

unique_hicon icon_from_image(const manifest::Image& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  if (pixels == 0 || image.rgba.size() != pixels * 4) return {};

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // rows top to bottom, as the image has them
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  unique_hbitmap colour(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                         DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour || bits == nullptr) return {};
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < pixels;
       ++i) {  // RGBA -> BGRA, alpha kept (icons are not premultiplied)
    out[4 * i + 0] = image.rgba[4 * i + 2];
    out[4 * i + 1] = image.rgba[4 * i + 1];
    out[4 * i + 2] = image.rgba[4 * i + 0];
    out[4 * i + 3] = image.rgba[4 * i + 3];
  }
  GdiFlush();

  // An all-zero AND mask: with a 32-bit colour bitmap the alpha channel decides transparency.
  const std::size_t mask_stride = ((image.width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask_bits(mask_stride * image.height, 0);
  unique_hbitmap mask(CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1,
                                   1, mask_bits.data()));
  if (!mask) return {};

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  // CreateIconIndirect copies both bitmaps; ours are released on return.
  return unique_hicon(CreateIconIndirect(&info));
}

}  // namespace duvrel::shell
