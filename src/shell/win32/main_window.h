// A shell top-level window made from its window entry: class, styles, size at the creation
// monitor's scale, centring within the work area, tracking limits, the resize on a scale change,
// the title bar theme and the small icon.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "manifest/manifest.h"
#include "shell/geometry.h"
#include "shell/theme_decision.h"
#include "shell/win32/theme.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/window_events.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

class MainWindow {
 public:
  // Creates, shows and focuses the window. The error's text is the one start-up reports
  // ("runtime error: ...").
  static Result<std::unique_ptr<MainWindow>> create(const WindowEntry& entry,
                                                    const manifest::Manifest& app_manifest);
  // Destroys the native window if it still exists (without the destroyed callback).
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_.get(); }
  const std::string& label() const { return label_; }
  double scale_factor() const { return scale_; }
  Theme theme() const { return theme_; }

  // Runs once, after the native window is gone (WM_NCDESTROY); its owner may destroy the object
  // from it.
  void set_destroyed_callback(std::function<void()> callback) { destroyed_ = std::move(callback); }
  void forget_destroyed_callback() { destroyed_ = nullptr; }

  ListenerId add_theme_listener(ThemeListener listener);
  void remove_theme_listener(ListenerId id);

  static MainWindow* from_hwnd(HWND window);

 private:
  explicit MainWindow(const WindowEntry& entry);
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void on_min_max_info(HWND hwnd, MINMAXINFO* info);
  void on_dpi_changed(HWND hwnd, UINT dpi, const RECT* suggested);
  void decide_theme(HWND hwnd, bool raise_event);
  std::optional<PhysicalSize> frame_insets(HWND hwnd) const;

  std::string label_;
  SizeLimits limits_;
  std::optional<Theme> fixed_theme_;
  bool closable_ = true;
  unique_hwnd hwnd_;
  unique_hicon small_icon_;   // outlives the window that shows it (released after WM_NCDESTROY)
  unique_hbrush background_;  // the entry's background colour, if it has one
  double scale_ = 1.0;
  Theme theme_ = Theme::light;
  // While the shell itself resizes the window for a scale change, the size it asks for; the
  // tracking maximum Windows derives from the screen must not cut it.
  std::optional<PhysicalSize> own_resize_;
  std::function<void()> destroyed_;
  std::vector<std::pair<ListenerId, ThemeListener>> theme_listeners_;
  ListenerId next_listener_id_ = 1;
};

}  // namespace duvrel::shell
