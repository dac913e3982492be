#include "manifest/icon_win32.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "manifest/constants.h"
#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::manifest {
namespace {

using shell::hresult_code;
using shell::unique_hbitmap;
using shell::unique_hicon;
using shell::unique_memory_dc;

// The icon size the loader asks for when the system reports none.
constexpr int kFallbackIconSize = 32;

// Reads a bitmap as top-down 32-bit pixels (blue, green, red, alpha).
Result<std::vector<std::uint8_t>> read_bitmap(HBITMAP bitmap, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  unique_memory_dc dc(CreateCompatibleDC(nullptr));
  if (!dc) return make_error("CreateCompatibleDC failed");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetLastError(ERROR_SUCCESS);
  int copied = GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                         DIB_RGB_COLORS);
  if (copied != height) {
    DWORD last = GetLastError();
    HRESULT hr = last != ERROR_SUCCESS ? HRESULT_FROM_WIN32(last) : E_FAIL;
    return make_error("GetDIBits copied " + std::to_string(copied) + " of " +
                      std::to_string(height) + " scan lines (" + hresult_code(hr) + ")");
  }
  return pixels;
}

}  // namespace

Result<Image> load_icon_image(HMODULE module, IconMetrics metrics) {
  const int width = metrics.width > 0 ? metrics.width : kFallbackIconSize;
  const int height = metrics.height > 0 ? metrics.height : kFallbackIconSize;
  if (module == nullptr) return make_error("no module");

  unique_hicon icon(static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kDefaultIconResource),
                                                  IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  if (!icon)
    return make_error("LoadImageW found no icon resource " + std::to_string(kDefaultIconResource));

  ICONINFO info{};
  if (!GetIconInfo(icon.get(), &info)) return make_error("GetIconInfo failed");
  // GetIconInfo hands over copies of both bitmaps; owning them at once releases them on every path.
  unique_hbitmap colour(info.hbmColor);
  unique_hbitmap mask(info.hbmMask);
  if (!colour) {
    return make_error(hresult_code(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)) +
                      ": monochrome icons are not supported");
  }

  auto pixels = read_bitmap(colour.get(), width, height);
  if (!pixels) return pixels.error();
  std::vector<std::uint8_t>& bgra = pixels.value();

  // An icon without an alpha channel keeps its transparency in the mask: black mask pixels are
  // the opaque ones.
  bool no_alpha = true;
  for (std::size_t i = 3; i < bgra.size() && no_alpha; i += 4) no_alpha = bgra[i] == 0;
  if (no_alpha) {
    auto mask_pixels = read_bitmap(mask.get(), width, height);
    if (!mask_pixels) return mask_pixels.error();
    const std::size_t count = std::min(bgra.size(), mask_pixels.value().size()) / 4;
    for (std::size_t i = 0; i < count; ++i) {
      bgra[4 * i + 3] = mask_pixels.value()[4 * i] == 0 ? 255 : 0;
    }
  }

  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
               std::move(bgra)};
}

std::optional<Image> load_default_window_icon() {
  auto image = load_icon_image(GetModuleHandleW(nullptr), IconMetrics{GetSystemMetrics(SM_CXICON),
                                                                      GetSystemMetrics(SM_CYICON)});
  // A missing, unreadable or monochrome icon only leaves the window with the system's default.
  if (!image) return std::nullopt;
  return std::move(image).value();
}

}  // namespace duvrel::manifest
