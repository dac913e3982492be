#include "shell/win32/main_window.h"

#include <algorithm>

#include "common/test_hooks.h"
#include "shell/shell_constants.h"
#include "shell/win32/dpi.h"
#include "shell/win32/icon.h"
#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/window_fields.h"

namespace duvrel::shell {
namespace {

// Posted by the shell to make a window decide its theme again.
constexpr UINT kShellThemeChanged = WM_APP + 2;

struct Styles {
  DWORD style;
  DWORD ex_style;
};

// A standard top-level frame for the default entry; the entry's flags take parts of it away.
Styles styles_for(const WindowEntry& entry) {
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;
  DWORD ex_style = WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW;
  if (!entry.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  if (!entry.maximizable) style &= ~WS_MAXIMIZEBOX;
  if (!entry.minimizable) style &= ~WS_MINIMIZEBOX;
  if (!entry.decorations) style = (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP;
  if (entry.always_on_top) ex_style |= WS_EX_TOPMOST;
  if (entry.skip_taskbar) ex_style &= ~WS_EX_APPWINDOW;
  if (!entry.focusable) ex_style |= WS_EX_NOACTIVATE;
  if (entry.no_redirection_bitmap) ex_style |= WS_EX_NOREDIRECTIONBITMAP;
  return {style, ex_style};
}

std::optional<PhysicalRect> work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return PhysicalRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// The frame allowance centring uses: an empty rectangle grown for the standard overlapped frame.
std::optional<PhysicalRect> overlapped_frame_allowance() {
  RECT r{0, 0, 0, 0};
  if (!AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE)) return std::nullopt;
  return PhysicalRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

MainWindow::MainWindow(const WindowEntry& entry)
    : label_(entry.label),
      limits_(size_limits(entry)),
      fixed_theme_(entry.theme),
      closable_(entry.closable) {}

MainWindow::~MainWindow() {
  destroyed_ = nullptr;
  hwnd_.reset();  // the window goes before the icon it shows
}

MainWindow* MainWindow::from_hwnd(HWND window) {
  // A window of the shell's class carries its object from WM_NCCREATE to WM_NCDESTROY; the class's
  // own procedure stays the same when a web view subclasses the window.
  if (window == nullptr || GetClassLongPtrW(window, GCLP_WNDPROC) !=
                               reinterpret_cast<ULONG_PTR>(&MainWindow::window_proc)) {
    return nullptr;
  }
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Result<std::unique_ptr<MainWindow>> MainWindow::create(const WindowEntry& entry,
                                                       const manifest::Manifest& app_manifest) {
  if (auto field = unsupported_window_field(entry)) {
    return make_error(std::string(kRuntimeErrorPrefix) + "the window entry's \"" +
                      std::string(*field) + "\" is not supported by this shell");
  }
  std::unique_ptr<MainWindow> window(new MainWindow(entry));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring class_name =
      entry.window_classname ? widen(*entry.window_classname) : std::wstring(kWindowClassName);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = class_name.c_str();
  // Ignored on purpose: a class of that name that already exists stays as it is.
  RegisterClassExW(&wc);

  const Styles styles = styles_for(entry);
  const bool has_position = entry.x && entry.y;
  HMONITOR monitor =
      has_position
          ? MonitorFromPoint(POINT{static_cast<LONG>(*entry.x), static_cast<LONG>(*entry.y)},
                             MONITOR_DEFAULTTOPRIMARY)
          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const UINT creation_dpi = monitor_dpi(monitor);
  const double scale = scale_factor_from_dpi(creation_dpi);

  // A centred window is always kept within the work area, so that its title bar (and with it the
  // close button) is on the screen however small or scaled the screen is; preventOverflow asks the
  // same of any window, with its margin.
  const std::optional<PhysicalMargin> margin = overflow_margin(entry);
  const auto own_frame =
      adjust_for_dpi(RECT{0, 0, 0, 0}, styles.style, styles.ex_style, creation_dpi);
  const auto work_area = work_area_of(monitor);
  PlacementInput placing{
      {{entry.width, entry.height},
       window->limits_,
       scale,
       entry.decorations ? overlapped_frame_allowance() : std::nullopt,
       work_area.value_or(PhysicalRect{})},
      own_frame ? PhysicalRect{own_frame->left, own_frame->top, own_frame->right, own_frame->bottom}
                : PhysicalRect{},
      entry.center && work_area.has_value(),
      (entry.center || margin.has_value()) && work_area.has_value(),
      margin.value_or(PhysicalMargin{})};
  const Placement placement = place_window(placing);
  const PhysicalSize client_px = placement.client;
  PhysicalSize outer = client_px;
  if (auto r = adjust_for_dpi(RECT{0, 0, client_px.width, client_px.height}, styles.style,
                              styles.ex_style, creation_dpi)) {
    outer = {r->right - r->left, r->bottom - r->top};
  }

  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (placement.position) {
    x = to_physical(placement.position->x, scale);
    y = to_physical(placement.position->y, scale);
  } else if (has_position) {
    x = to_physical(*entry.x, scale);
    y = to_physical(*entry.y, scale);
  }

  HWND hwnd =
      CreateWindowExW(styles.ex_style, class_name.c_str(), widen(entry.title).c_str(), styles.style,
                      x, y, outer.width, outer.height, nullptr, nullptr, instance, window.get());
  if (hwnd == nullptr) {
    return os_error(std::string(kRuntimeErrorPrefix), GetLastError());
  }
  if (window->hwnd() != hwnd) {
    // The class name belonged to a class with another window procedure: not a window of ours.
    unique_hwnd stranger(hwnd);
    return make_error(std::string(kRuntimeErrorPrefix) + "the window class \"" +
                      narrow(class_name) + "\" belongs to another window procedure");
  }

  window->scale_ = scale_factor_from_dpi(window_dpi(hwnd));
  // The title bar takes its theme before the window first shows, so it never flashes light.
  window->decide_theme(hwnd, /*raise_event=*/false);

  if (app_manifest.default_window_icon) {
    window->small_icon_ = icon_from_image(*app_manifest.default_window_icon);
    if (window->small_icon_) {
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(window->small_icon_.get()));
    }
  }

  if (!entry.closable) {
    // The close button and the window menu's Close item are greyed; WM_SYSCOMMAND's SC_CLOSE (also
    // what Alt+F4 sends) is refused in the window procedure. WM_CLOSE itself still closes.
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (entry.background_color) {
    const Color& c = *entry.background_color;
    // The window is opaque: the colour's alpha is the web view's business, not the window's.
    window->background_.reset(CreateSolidBrush(RGB(c.r, c.g, c.b)));
  }

  if (entry.visible) {
    // A window that cannot take focus is shown without activating it.
    const bool focus = entry.focus && entry.focusable;
    ShowWindow(hwnd,
               entry.maximized ? SW_SHOWMAXIMIZED : (focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
    if (focus) {
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
    }
  }
  return window;
}

LRESULT CALLBACK MainWindow::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (self != nullptr) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->hwnd_.reset(hwnd);
    }
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Before WM_NCCREATE (WM_GETMINMAXINFO comes first) the window has no object yet.
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);

  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_.release();
    auto destroyed = std::move(self->destroyed_);
    LRESULT result = DefWindowProcW(hwnd, msg, wp, lp);
    // Last: the callback may delete the object.
    if (destroyed) destroyed();
    return result;
  }
  return self->handle(hwnd, msg, wp, lp);
}

LRESULT MainWindow::handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETMINMAXINFO:
      on_min_max_info(hwnd, reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    case WM_DPICHANGED:
      on_dpi_changed(hwnd, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_SETTINGCHANGE:
      // A window with a theme of its own ignores the system's.
      if (!fixed_theme_) decide_theme(hwnd, /*raise_event=*/true);
      break;
    case kShellThemeChanged:
      decide_theme(hwnd, /*raise_event=*/true);
      return 0;
    case WM_SYSCOMMAND:
      if (!closable_ && (wp & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_ERASEBKGND:
      if (background_) {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wp), &client, background_.get());
        return 1;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

std::optional<PhysicalSize> MainWindow::frame_insets(HWND hwnd) const {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  // The frame as the system draws it, at the window's own DPI (which is already the new one while
  // WM_DPICHANGED is handled).
  auto r = adjust_for_dpi(RECT{0, 0, 0, 0}, style, ex_style, window_dpi(hwnd));
  if (!r) return std::nullopt;
  return PhysicalSize{r->right - r->left, r->bottom - r->top};
}

void MainWindow::on_min_max_info(HWND hwnd, MINMAXINFO* info) {
  const PhysicalSize frame = frame_insets(hwnd).value_or(PhysicalSize{});
  if (auto min = min_track_client(
          limits_, scale_, {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)})) {
    info->ptMinTrackSize = POINT{min->width + frame.width, min->height + frame.height};
  }
  if (auto max = max_track_client(
          limits_, scale_, {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)})) {
    info->ptMaxTrackSize = POINT{max->width + frame.width, max->height + frame.height};
  }
  if (own_resize_) {
    info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, own_resize_->width);
    info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, own_resize_->height);
  }
}

void MainWindow::on_dpi_changed(HWND hwnd, UINT dpi, const RECT* suggested) {
  const double old_scale = scale_;
  scale_ = scale_factor_from_dpi(dpi);
  RECT client{};
  if (!GetClientRect(hwnd, &client)) return;
  auto size = client_size_after_scale_change(
      {client.right - client.left, client.bottom - client.top}, old_scale, scale_);
  if (!size) return;
  const PhysicalSize frame = frame_insets(hwnd).value_or(PhysicalSize{});
  const PhysicalSize outer{size->width + frame.width, size->height + frame.height};
  // Windows' suggested rectangle places the window on the monitor it moved to; the size is ours.
  RECT now{};
  GetWindowRect(hwnd, &now);
  const int x = suggested != nullptr ? suggested->left : now.left;
  const int y = suggested != nullptr ? suggested->top : now.top;
  own_resize_ = outer;
  SetWindowPos(hwnd, nullptr, x, y, outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
  own_resize_.reset();
}

void MainWindow::decide_theme(HWND hwnd, bool raise_event) {
  const ThemeSignals signals = read_theme_signals();
  const Theme decided = decide_window_theme(fixed_theme_, signals);
  if (raise_event && decided == theme_) return;
  // A visible window's title bar repaints at once; Windows 10 would wait for the next change of
  // activation. A window not yet shown paints the new theme when it first shows.
  const TestHooks& hooks = test_hooks();
  const DwmBoolAttributeSetter set_attribute = hooks.set_dwm_attribute != nullptr
                                                   ? DwmBoolAttributeSetter(hooks.set_dwm_attribute)
                                                   : default_dwm_setter();
  if (apply_title_bar_theme(hwnd, decided, signals.os_build, set_attribute) &&
      IsWindowVisible(hwnd)) {
    if (hooks.repaint_title_bar != nullptr) {
      hooks.repaint_title_bar(hwnd);
    } else {
      default_title_bar_repainter()(hwnd);
    }
  }
  theme_ = decided;
  if (!raise_event) return;
  // Listeners may add or remove listeners: call those registered now that are still registered.
  std::vector<ListenerId> ids;
  for (const auto& entry : theme_listeners_) ids.push_back(entry.first);
  for (ListenerId id : ids) {
    auto it = std::find_if(theme_listeners_.begin(), theme_listeners_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == theme_listeners_.end()) continue;
    ThemeListener listener = it->second;  // a copy: the listener may remove itself
    listener(decided);
  }
}

ListenerId MainWindow::add_theme_listener(ThemeListener listener) {
  const ListenerId id = next_listener_id_++;
  theme_listeners_.emplace_back(id, std::move(listener));
  return id;
}

void MainWindow::remove_theme_listener(ListenerId id) {
  std::erase_if(theme_listeners_, [id](const auto& entry) { return entry.first == id; });
}

std::optional<Theme> window_theme(HWND window) {
  if (MainWindow* w = MainWindow::from_hwnd(window)) return w->theme();
  return std::nullopt;
}

std::optional<ListenerId> add_theme_listener(HWND window, ThemeListener listener) {
  if (MainWindow* w = MainWindow::from_hwnd(window))
    return w->add_theme_listener(std::move(listener));
  return std::nullopt;
}

void remove_theme_listener(HWND window, ListenerId id) {
  if (MainWindow* w = MainWindow::from_hwnd(window)) w->remove_theme_listener(id);
}

bool post_theme_refresh(HWND window) {
  if (MainWindow::from_hwnd(window) == nullptr) return false;
  return PostMessageW(window, kShellThemeChanged, 0, 0) != FALSE;
}

}  // namespace duvrel::shell
