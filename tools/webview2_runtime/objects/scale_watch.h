// Monitor scale changes for the controllers of this thread: a window that moves to a monitor of
// another DPI (or whose monitor's scale changes) gets WM_DPICHANGED, and a controller in it that
// detects scale changes follows with its rasterization scale, as WebView2's own does.
#pragma once

#include <windows.h>

#include <functional>

namespace duvrel::standin {

// The scale a window is at now: its DPI over 96.
double window_scale(HWND window);

// Calls `changed` with the new scale whenever the top-level window holding `window` gets
// WM_DPICHANGED, before the window's own procedure handles it (so a resize that follows already
// sees the new scale). The watch ends when the returned object goes. UI thread only.
class ScaleWatch {
 public:
  ScaleWatch(HWND window, std::function<void(double)> changed);
  ~ScaleWatch();
  ScaleWatch(const ScaleWatch&) = delete;
  ScaleWatch& operator=(const ScaleWatch&) = delete;

 private:
  static LRESULT CALLBACK hook(int code, WPARAM wp, LPARAM lp);
  HWND top_;
  std::function<void(double)> changed_;
};

}  // namespace duvrel::standin
