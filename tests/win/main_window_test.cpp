// The main window as start-up makes it, inspected in this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <vector>

#include "assets/asset_table.h"
#include "common/test_hooks.h"
#include "manifest/constants.h"
#include "manifest/manifest.h"
#include "shell/win32/main_window.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/window_events.h"
#include "shell_test_support.h"

namespace duvrel::shell {
namespace {

struct DwmCall {
  HWND window;
  DWORD attribute;
  BOOL value;
};

// What the title bar hooks saw, for the test running.
std::vector<DwmCall> dwm_calls;
int repaints = 0;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_manifest_ = manifest::build_manifest(assets::AssetTable{});
    ASSERT_EQ(app_manifest_.windows.size(), 1u);
    dwm_calls.clear();
    repaints = 0;
    saved_ = test_hooks();
    test_hooks().set_dwm_attribute = [](HWND w, DWORD attribute, BOOL value) {
      dwm_calls.push_back({w, attribute, value});
      return S_OK;
    };
    test_hooks().repaint_title_bar = [](HWND) { ++repaints; };
  }
  void TearDown() override { test_hooks() = saved_; }

  std::unique_ptr<MainWindow> open() {
    auto window = MainWindow::create(app_manifest_.windows.front(), app_manifest_);
    EXPECT_TRUE(window.ok()) << (window.ok() ? "" : window.error().message);
    if (!window) return nullptr;
    test::pump_messages();
    return std::move(window).value();
  }

  static SIZE client_size(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  // The outer size of a client size for the window's frame at its DPI.
  static SIZE outer_for(HWND w, int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)),
                             GetDpiForWindow(w));
    return {r.right - r.left, r.bottom - r.top};
  }

  static void set_outer(HWND w, SIZE s) {
    SetWindowPos(w, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    test::pump_messages();
  }

  manifest::Manifest app_manifest_;
  TestHooks saved_;
};

// The screen the Wine session was put on (DUVREL_WINE_SCREEN, "1366x768@96"), so a session that
// did not take its screen or DPI fails here instead of testing the default twice. Absent outside
// the Wine sessions: on Windows the checks take the machine's own values.
struct ScreenSetting {
  LONG width, height;
  UINT dpi;
};
std::optional<ScreenSetting> session_screen() {
  wchar_t text[64] = {};
  if (GetEnvironmentVariableW(L"DUVREL_WINE_SCREEN", text, 64) == 0) return std::nullopt;
  ScreenSetting s{};
  if (swscanf(text, L"%ldx%ld@%u", &s.width, &s.height, &s.dpi) != 3) return std::nullopt;
  return s;
}

// What the machine reports about the primary monitor and the window's frame.
struct Screen {
  RECT monitor, work;
  UINT dpi;
  double scale;
  RECT frame;           // the window's own frame at its DPI
  RECT centring_frame;  // AdjustWindowRect's overlapped frame, which centring counts
};

Screen screen_of(HWND w) {
  Screen s{};
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  s.monitor = mi.rcMonitor;
  s.work = mi.rcWork;
  s.dpi = GetDpiForWindow(w);
  s.scale = s.dpi / 96.0;
  s.frame = RECT{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&s.frame, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)), s.dpi);
  s.centring_frame = RECT{0, 0, 0, 0};
  AdjustWindowRect(&s.centring_frame, WS_OVERLAPPEDWINDOW, FALSE);
  return s;
}

LONG physical(double logical, double scale) { return std::lround(logical * scale); }

TEST_F(MainWindowTest, OpensFromItsEntryCentredWithinThePrimaryWorkArea) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  const Screen screen = screen_of(w);
  if (auto setting = session_screen()) {
    EXPECT_EQ(screen.monitor.right - screen.monitor.left, setting->width);
    EXPECT_EQ(screen.monitor.bottom - screen.monitor.top, setting->height);
    EXPECT_EQ(screen.dpi, setting->dpi);
    EXPECT_EQ(GetDpiForSystem(), setting->dpi);
  }
  EXPECT_DOUBLE_EQ(window->scale_factor(), screen.scale);

  wchar_t text[64] = {};
  GetWindowTextW(w, text, 64);
  EXPECT_STREQ(text, L"Duvrel");
  GetClassNameW(w, text, 64);
  EXPECT_STREQ(text, L"DuvrelWindow");
  EXPECT_EQ(window->label(), "main");

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS),
            DWORD{WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS});
  EXPECT_EQ(ex_style & (WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW),
            DWORD{WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW});
  EXPECT_EQ(ex_style & (WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_NOREDIRECTIONBITMAP), 0u);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetMenu(w), nullptr);

  const SIZE client = client_size(w);
  RECT placed{};
  GetWindowRect(w, &placed);
  POINT client_origin{0, 0};
  ClientToScreen(w, &client_origin);
  std::printf(
      "screen %ldx%ld, work area %ldx%ld, %u dpi: client %ldx%ld at (%ld,%ld), window "
      "(%ld,%ld)-(%ld,%ld)\n",
      screen.monitor.right - screen.monitor.left, screen.monitor.bottom - screen.monitor.top,
      screen.work.right - screen.work.left, screen.work.bottom - screen.work.top, screen.dpi,
      client.cx, client.cy, client_origin.x, client_origin.y, placed.left, placed.top, placed.right,
      placed.bottom);

  // The window is exactly the outer size of its client for its frame.
  EXPECT_EQ(placed.right - placed.left, client.cx + (screen.frame.right - screen.frame.left));
  EXPECT_EQ(placed.bottom - placed.top, client.cy + (screen.frame.bottom - screen.frame.top));

  // Each dimension either fits the work area with the requested 1280 x 820 logical client, and
  // then sits where the centring formula puts it (counting only the title bar and upper border
  // of AdjustWindowRect's frame), or is shrunk until the whole window fills the work area, never
  // below the 380 x 560 minimum, and centred on its real outer size.
  struct Dimension {
    const char* name;
    LONG requested, minimum, frame, centring_frame, work_start, work_extent, client, start;
  };
  const Dimension dimensions[] = {
      {"width", physical(1280, screen.scale), physical(380, screen.scale),
       screen.frame.right - screen.frame.left,
       screen.centring_frame.right - screen.centring_frame.left, screen.work.left,
       screen.work.right - screen.work.left, client.cx, placed.left},
      {"height", physical(820, screen.scale), physical(560, screen.scale),
       screen.frame.bottom - screen.frame.top, -screen.centring_frame.top, screen.work.top,
       screen.work.bottom - screen.work.top, client.cy, placed.top},
  };
  for (const Dimension& d : dimensions) {
    if (d.requested + d.frame <= d.work_extent) {
      EXPECT_EQ(d.client, d.requested) << d.name;
      EXPECT_EQ(d.start, (d.work_extent - (d.requested + d.centring_frame)) / 2 + d.work_start)
          << d.name;
    } else {
      const LONG fitted = std::max(d.work_extent - d.frame, d.minimum);
      EXPECT_EQ(d.client, fitted) << d.name;
      EXPECT_EQ(d.start, d.work_start + std::max((d.work_extent - (fitted + d.frame)) / 2, 0L))
          << d.name;
    }
    // The title bar, with its buttons, starts inside the work area whatever the screen.
    EXPECT_GE(d.start, d.work_start) << d.name;
    if (d.client > d.minimum) {
      EXPECT_LE(d.start + d.client + d.frame, d.work_start + d.work_extent) << d.name;
    }
  }
}

TEST_F(MainWindowTest, StopsAtTheMinimumAndGrowsWithoutALimitOfItsOwn) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  const Screen screen = screen_of(w);
  const SIZE minimum{physical(380, screen.scale), physical(560, screen.scale)};

  set_outer(w, SIZE{100, 100});
  SIZE client = client_size(w);
  EXPECT_EQ(client.cx, minimum.cx);
  EXPECT_EQ(client.cy, minimum.cy);

  // As large as the screen allows, placed so it stays on the screen (Wine's X11 driver answers a
  // window that crosses the screen edge with a size of its own).
  const SIZE large{screen.monitor.right - screen.monitor.left,
                   screen.monitor.bottom - screen.monitor.top};
  SetWindowPos(w, nullptr, screen.monitor.left, screen.monitor.top, large.cx, large.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  test::pump_messages();
  client = client_size(w);
  EXPECT_EQ(client.cx, large.cx - (screen.frame.right - screen.frame.left));
  EXPECT_EQ(client.cy, large.cy - (screen.frame.bottom - screen.frame.top));

  // Asked directly: the minimum is the 380 x 560 client in outer terms; the maximum and the
  // maximised size and place are left as Windows filled them in.
  MINMAXINFO info{};
  info.ptMaxTrackSize = POINT{12345, 23456};
  info.ptMinTrackSize = POINT{1, 1};
  info.ptMaxSize = POINT{3456, 4567};
  info.ptMaxPosition = POINT{-7, -9};
  SendMessageW(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, minimum.cx + (screen.frame.right - screen.frame.left));
  EXPECT_EQ(info.ptMinTrackSize.y, minimum.cy + (screen.frame.bottom - screen.frame.top));
  EXPECT_EQ(info.ptMaxTrackSize.x, 12345);
  EXPECT_EQ(info.ptMaxTrackSize.y, 23456);
  EXPECT_EQ(info.ptMaxSize.x, 3456);
  EXPECT_EQ(info.ptMaxSize.y, 4567);
  EXPECT_EQ(info.ptMaxPosition.x, -7);
  EXPECT_EQ(info.ptMaxPosition.y, -9);
  // It can be maximised. (Whether Wine keeps it maximised without a window manager is Wine's
  // business, so the maximised state itself is not asserted.)
  EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
}

// Wine never sends WM_DPICHANGED, so the test sends it: to twice the machine's DPI and back.
TEST_F(MainWindowTest, ScaleChangeKeepsTheLogicalClientSize) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  const Screen screen = screen_of(w);
  auto send_dpi = [&](UINT dpi) {
    RECT suggested{};
    GetWindowRect(w, &suggested);
    SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    test::pump_messages();
  };
  const UINT doubled = 2 * screen.dpi;
  const SIZE created = client_size(w);

  send_dpi(doubled);
  EXPECT_DOUBLE_EQ(window->scale_factor(), 2 * screen.scale);
  SIZE client = client_size(w);
  // Larger than the screen, and still not cut.
  EXPECT_EQ(client.cx, 2 * created.cx);
  EXPECT_EQ(client.cy, 2 * created.cy);
  send_dpi(screen.dpi);
  client = client_size(w);
  EXPECT_EQ(client.cx, created.cx);
  EXPECT_EQ(client.cy, created.cy);

  // The minimum follows the scale: 380 x 560 logical at twice the scale, and back.
  send_dpi(doubled);
  set_outer(w, SIZE{100, 100});
  client = client_size(w);
  EXPECT_EQ(client.cx, physical(380, 2 * screen.scale));
  EXPECT_EQ(client.cy, physical(560, 2 * screen.scale));
  send_dpi(screen.dpi);
  client = client_size(w);
  EXPECT_EQ(client.cx, physical(380, screen.scale));
  EXPECT_EQ(client.cy, physical(560, screen.scale));

  // The same scale again: nothing to resize, even when the window has another size meanwhile.
  const SIZE other{physical(380, screen.scale) + 21, physical(560, screen.scale) + 41};
  set_outer(w, outer_for(w, other.cx, other.cy));
  send_dpi(screen.dpi);
  client = client_size(w);
  EXPECT_EQ(client.cx, other.cx);
  EXPECT_EQ(client.cy, other.cy);
}

TEST_F(MainWindowTest, SmallIconIsTheManifestIcon) {
  {
    auto plain = open();
    ASSERT_TRUE(plain);
    // No default window icon in this manifest (the test program has no icon resource).
    EXPECT_FALSE(app_manifest_.default_window_icon.has_value());
    EXPECT_EQ(SendMessageW(plain->hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
  }

  manifest::Image image{32, 32, {}};
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      image.rgba.insert(image.rgba.end(),
                        {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 0x55,
                         static_cast<std::uint8_t>(x < 16 ? 0xFF : 0x40)});
    }
  }
  app_manifest_.default_window_icon = image;
  auto window = open();
  ASSERT_TRUE(window);
  auto icon = reinterpret_cast<HICON>(SendMessageW(window->hwnd(), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_GETICON, ICON_BIG, 0), 0);  // no separate big icon

  // The icon carries the image's colours and alpha.
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  unique_hbitmap colour(info.hbmColor), mask(info.hbmMask);
  std::vector<std::uint8_t> bgra(32 * 32 * 4);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB};
  unique_memory_dc dc(CreateCompatibleDC(nullptr));
  EXPECT_EQ(GetDIBits(dc.get(), colour.get(), 0, 32, bgra.data(), &bi, DIB_RGB_COLORS), 32);
  for (std::size_t i :
       {std::size_t{0}, std::size_t{17}, std::size_t{32 * 5 + 3}, std::size_t{1023}}) {
    EXPECT_EQ(bgra[4 * i + 0], image.rgba[4 * i + 2]) << i;
    EXPECT_EQ(bgra[4 * i + 1], image.rgba[4 * i + 1]) << i;
    EXPECT_EQ(bgra[4 * i + 2], image.rgba[4 * i + 0]) << i;
    EXPECT_EQ(bgra[4 * i + 3], image.rgba[4 * i + 3]) << i;
  }
}

TEST_F(MainWindowTest, ThemeAndItsEventsOnThisOsBuild) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  const ThemeSignals signals = read_theme_signals();
  if (signals.os_build < 17763) {
    // No dark title bars before Windows 10 1809 (Wine's default is Windows 7, build 7601): the
    // window is light and DWM is never asked. (The dark path runs in theme_child, see
    // startup_test.)
    EXPECT_EQ(window->theme(), Theme::light);
    EXPECT_TRUE(dwm_calls.empty());
  } else {
    // The bar is set once, before the window shows, to the theme it took.
    ASSERT_EQ(dwm_calls.size(), 1u);
    EXPECT_EQ(dwm_calls[0].window, w);
    EXPECT_EQ(dwm_calls[0].attribute, signals.os_build >= 18986 ? 20u : 19u);
    EXPECT_EQ(dwm_calls[0].value, window->theme() == Theme::dark ? TRUE : FALSE);
  }
  EXPECT_EQ(repaints, 0);  // a window not yet shown needs no repaint
  EXPECT_EQ(window_theme(w), window->theme());

  int events = 0;
  auto id = add_theme_listener(w, [&](Theme) { ++events; });
  ASSERT_TRUE(id.has_value());
  EXPECT_TRUE(post_theme_refresh(w));
  SendMessageW(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  test::pump_messages();
  EXPECT_EQ(events, 0);  // nothing changed, so no event
  remove_theme_listener(w, *id);

  // Handles that are not shell windows have no theme and take no listener.
  EXPECT_EQ(window_theme(GetDesktopWindow()), std::nullopt);
  EXPECT_EQ(add_theme_listener(GetDesktopWindow(), [](Theme) {}), std::nullopt);
  EXPECT_FALSE(post_theme_refresh(GetDesktopWindow()));
}

TEST_F(MainWindowTest, ReportsItsDestructionOnce) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  int destroyed = 0;
  window->set_destroyed_callback([&] { ++destroyed; });
  SendMessageW(w, WM_CLOSE, 0, 0);
  test::pump_messages();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(window->hwnd(), nullptr);
  EXPECT_EQ(window_theme(w), std::nullopt);
  window.reset();  // nothing left to destroy
  EXPECT_EQ(destroyed, 1);
}

// The program's title-bar repaint, on a real window: the caption is switched off and on (or on
// and off) through DefWindowProc, and the window keeps the activation it had.
std::vector<WPARAM> g_nc_activations;
WNDPROC g_window_proc = nullptr;
LRESULT CALLBACK record_nc_activation(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCACTIVATE) g_nc_activations.push_back(wp);
  return CallWindowProcW(g_window_proc, w, msg, wp, lp);
}

TEST(TitleBarRepaint, SwitchesTheCaptionAndKeepsTheActivation) {
  manifest::Manifest m = manifest::build_manifest(assets::AssetTable{});
  auto created = MainWindow::create(m.windows.front(), m);
  ASSERT_TRUE(created.ok());
  std::unique_ptr<MainWindow> window = std::move(created).value();
  test::pump_messages();
  HWND w = window->hwnd();
  g_window_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&record_nc_activation)));
  for (int round = 0; round < 2; ++round) {
    const bool active = GetActiveWindow() == w;
    g_nc_activations.clear();
    default_title_bar_repainter()(w);
    test::pump_messages();
    EXPECT_EQ(g_nc_activations, (std::vector<WPARAM>{!active, active})) << round;
    EXPECT_EQ(GetActiveWindow() == w, active) << round;
    // The second round with the window inactive (or active, if it was not).
    if (active) {
      SetActiveWindow(nullptr);
    } else {
      SetForegroundWindow(w);
      SetActiveWindow(w);
    }
    test::pump_messages();
  }
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_window_proc));
}

}  // namespace
}  // namespace duvrel::shell
