// Runs the program's default-window-icon loader on this executable and prints what it got:
// "absent", or "<width>x<height>" and the RGBA of a few pixels. Nothing else may be printed.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "manifest/icon.h"

int wmain() {
  _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n"
  auto icon = duvrel::manifest::load_default_window_icon();
  if (!icon) {
    std::printf("absent\n");
    return 0;
  }
  std::printf("%ux%u", icon->width, icon->height);
  auto pixel = [&](unsigned x, unsigned y) {
    const unsigned char* p = &icon->rgba[(std::size_t{y} * icon->width + x) * 4];
    std::printf(" %u,%u=%02x%02x%02x%02x", x, y, p[0], p[1], p[2], p[3]);
  };
  pixel(0, 0);                 // a rounded-off corner
  pixel(icon->width / 2, 2);   // the square's top edge, above the letter
  pixel(2, icon->height / 2);  // the square's left edge
  std::printf("\n");
  return 0;
}
