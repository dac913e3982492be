// The main window as start-up makes it, inspected in this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "assets/asset_table.h"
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

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_manifest_ = manifest::build_manifest(assets::AssetTable{});
    ASSERT_EQ(app_manifest_.windows.size(), 1u);
    seams_.set_dwm_attribute = [this](HWND w, DWORD attribute, BOOL value) {
      dwm_calls_.push_back({w, attribute, value});
      return S_OK;
    };
  }

  std::unique_ptr<MainWindow> open() {
    auto window = MainWindow::create(app_manifest_.windows.front(), app_manifest_, seams_);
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

  // The outer size of a client size for the window's frame at 96 dpi.
  static SIZE outer_for(HWND w, int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
    return {r.right - r.left, r.bottom - r.top};
  }

  static void set_outer(HWND w, SIZE s) {
    SetWindowPos(w, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    test::pump_messages();
  }

  manifest::Manifest app_manifest_;
  WindowSeams seams_;
  std::vector<DwmCall> dwm_calls_;
};

TEST_F(MainWindowTest, OpensFromItsEntryCentredOnThePrimaryWorkArea) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  ASSERT_EQ(GetDpiForWindow(w), 96u) << "these checks assume scale 1.0";

  wchar_t text[64] = {};
  GetWindowTextW(w, text, 64);
  EXPECT_STREQ(text, L"Duvrel");
  GetClassNameW(w, text, 64);
  EXPECT_STREQ(text, L"DuvrelWindow");
  EXPECT_EQ(window->label(), "main");

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS), DWORD{WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS});
  EXPECT_EQ(ex_style & (WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW),
            DWORD{WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW});
  EXPECT_EQ(ex_style & WS_EX_TOPMOST, 0u);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetMenu(w), nullptr);

  SIZE client = client_size(w);
  EXPECT_EQ(client.cx, 1280);
  EXPECT_EQ(client.cy, 820);

  // Centring on the primary monitor's work area, counting only the title bar and upper border of
  // the frame: the OS's own numbers, put through the formula here.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  const LONG outer_w = 1280 + (frame.right - frame.left);
  const LONG outer_h = 820 + (-frame.top);
  const LONG work_w = mi.rcWork.right - mi.rcWork.left, work_h = mi.rcWork.bottom - mi.rcWork.top;
  RECT placed{};
  GetWindowRect(w, &placed);
  EXPECT_EQ(placed.left, (work_w - outer_w) / 2 + mi.rcWork.left);
  EXPECT_EQ(placed.top, (work_h - outer_h) / 2 + mi.rcWork.top);
  // The window is exactly AdjustWindowRectEx's outer size for its client.
  SIZE outer = outer_for(w, 1280, 820);
  EXPECT_EQ(placed.right - placed.left, outer.cx);
  EXPECT_EQ(placed.bottom - placed.top, outer.cy);
}

TEST_F(MainWindowTest, StopsAtTheMinimumAndGrowsWithoutALimitOfItsOwn) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();

  set_outer(w, SIZE{100, 100});
  SIZE client = client_size(w);
  EXPECT_EQ(client.cx, 380);
  EXPECT_EQ(client.cy, 560);

  // Larger than at creation, placed so it stays on the screen (Wine's X11 driver answers a window
  // that crosses the screen edge with a size of its own).
  SIZE large = outer_for(w, 1700, 1000);
  SetWindowPos(w, nullptr, 0, 0, large.cx, large.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  test::pump_messages();
  client = client_size(w);
  EXPECT_EQ(client.cx, 1700);
  EXPECT_EQ(client.cy, 1000);

  // Asked directly: the minimum is the 380 x 560 client in outer terms; the maximum and the
  // maximised size and place are left as Windows filled them in.
  MINMAXINFO info{};
  info.ptMaxTrackSize = POINT{12345, 23456};
  info.ptMinTrackSize = POINT{1, 1};
  info.ptMaxSize = POINT{3456, 4567};
  info.ptMaxPosition = POINT{-7, -9};
  SendMessageW(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  SIZE min_outer = outer_for(w, 380, 560);
  EXPECT_EQ(info.ptMinTrackSize.x, min_outer.cx);
  EXPECT_EQ(info.ptMinTrackSize.y, min_outer.cy);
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

TEST_F(MainWindowTest, ScaleChangeKeepsTheLogicalClientSize) {
  auto window = open();
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  auto send_dpi = [&](UINT dpi) {
    RECT suggested{};
    GetWindowRect(w, &suggested);
    SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    test::pump_messages();
  };

  send_dpi(144);
  EXPECT_DOUBLE_EQ(window->scale_factor(), 1.5);
  SIZE client = client_size(w);
  EXPECT_EQ(client.cx, 1920);  // taller than this 1080-pixel screen, and still not cut
  EXPECT_EQ(client.cy, 1230);

  // The minimum follows the scale: 380 x 560 logical is 570 x 840 at 1.5.
  set_outer(w, SIZE{100, 100});
  client = client_size(w);
  EXPECT_EQ(client.cx, 570);
  EXPECT_EQ(client.cy, 840);

  send_dpi(96);
  client = client_size(w);
  EXPECT_EQ(client.cx, 380);
  EXPECT_EQ(client.cy, 560);

  // The same scale again: nothing to resize, even when the window has another size meanwhile.
  set_outer(w, outer_for(w, 1001, 701));
  send_dpi(96);
  client = client_size(w);
  EXPECT_EQ(client.cx, 1001);
  EXPECT_EQ(client.cy, 701);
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
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 0x55,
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
  for (std::size_t i : {std::size_t{0}, std::size_t{17}, std::size_t{32 * 5 + 3}, std::size_t{1023}}) {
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
  // Wine reports Windows 7 (build 7601) unless told otherwise: no dark title bars there, so the
  // window is light and DWM is never asked. (The dark path runs in theme_child, see startup_test.)
  const ThemeSignals signals = read_theme_signals();
  ASSERT_LT(signals.os_build, 17763u) << "this test expects the prefix's default Windows version";
  EXPECT_EQ(window->theme(), Theme::light);
  EXPECT_TRUE(dwm_calls_.empty());
  EXPECT_EQ(window_theme(w), Theme::light);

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

}  // namespace
}  // namespace duvrel::shell
