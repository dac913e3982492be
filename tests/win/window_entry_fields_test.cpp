// A window entry's fields beyond the main window's own: the ones the shell refuses and the ones it
// applies, seen on the windows it makes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../host/shell/refused_window_fields.h"
#include "assets/asset_table.h"
#include "manifest/manifest.h"
#include "shell/win32/main_window.h"
#include "shell/win32/unique_handle.h"
#include "shell_test_support.h"

namespace duvrel::shell {
namespace {

class WindowEntryFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override { app_manifest_ = manifest::build_manifest(assets::AssetTable{}); }

  Result<std::unique_ptr<MainWindow>> create(const WindowEntry& entry) {
    auto window = MainWindow::create(entry, app_manifest_);
    test::pump_messages();
    return window;
  }

  std::unique_ptr<MainWindow> open(const WindowEntry& entry) {
    auto window = create(entry);
    EXPECT_TRUE(window.ok()) << (window.ok() ? "" : window.error().message);
    return window.ok() ? std::move(window).value() : nullptr;
  }

  static RECT work_area() {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    return mi.rcWork;
  }

  static RECT frame_of(HWND w) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)),
                             GetDpiForWindow(w));
    return r;
  }

  static SIZE client_size(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  manifest::Manifest app_manifest_;
};

TEST_F(WindowEntryFieldsTest, RefusesAFieldItDoesNotApplyNamingIt) {
  for (const test::RefusedField& field : test::kRefusedWindowFields) {
    const char* key = field.key;
    WindowEntry entry = app_manifest_.windows.front();
    entry.title = "refused window";
    field.ask(entry);
    auto window = create(entry);
    ASSERT_FALSE(window.ok()) << key;
    EXPECT_EQ(window.error().message, std::string("runtime error: the window entry's \"") + key +
                                          "\" is not supported by this shell");
    // Refused before anything was made.
    EXPECT_EQ(FindWindowW(nullptr, L"refused window"), nullptr) << key;
  }
}

TEST_F(WindowEntryFieldsTest, NotClosableGreysCloseAndRefusesTheCloseCommand) {
  WindowEntry entry = app_manifest_.windows.front();
  auto plain = open(entry);
  ASSERT_TRUE(plain);
  EXPECT_EQ(GetMenuState(GetSystemMenu(plain->hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED,
            0u);

  entry.closable = false;
  auto window = open(entry);
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  EXPECT_NE(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  test::pump_messages();
  EXPECT_TRUE(IsWindow(w));
  // The program may still close it.
  SendMessageW(w, WM_CLOSE, 0, 0);
  test::pump_messages();
  EXPECT_FALSE(IsWindow(w));

  // The same command closes a closable window.
  HWND p = plain->hwnd();
  SendMessageW(p, WM_SYSCOMMAND, SC_CLOSE, 0);
  test::pump_messages();
  EXPECT_FALSE(IsWindow(p));
}

TEST_F(WindowEntryFieldsTest, NotFocusableIsShownWithoutActivation) {
  WindowEntry entry = app_manifest_.windows.front();
  entry.focusable = false;
  entry.no_redirection_bitmap = true;
  auto window = open(entry);
  ASSERT_TRUE(window);
  HWND w = window->hwnd();
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
  EXPECT_NE(ex_style & WS_EX_NOACTIVATE, 0u);
  EXPECT_NE(ex_style & WS_EX_NOREDIRECTIONBITMAP, 0u);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetActiveWindow(), w);
  EXPECT_NE(GetForegroundWindow(), w);
}

TEST_F(WindowEntryFieldsTest, BackgroundColourErasesTheClientArea) {
  WindowEntry entry = app_manifest_.windows.front();
  entry.background_color = Color{0x12, 0x34, 0x56, 0x80};
  auto window = open(entry);
  ASSERT_TRUE(window);
  // Erased into a bitmap of our own, so nothing else paints over it.
  unique_memory_dc dc(CreateCompatibleDC(nullptr));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 8;
  bi.bmiHeader.biHeight = -8;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  unique_hbitmap bitmap(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(bitmap);
  HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 1);
  GdiFlush();
  const auto* pixel = static_cast<const std::uint8_t*>(bits);
  EXPECT_EQ(pixel[0], 0x56);  // blue, green, red
  EXPECT_EQ(pixel[1], 0x34);
  EXPECT_EQ(pixel[2], 0x12);
  SelectObject(dc.get(), old);
}

TEST_F(WindowEntryFieldsTest, PreventOverflowFitsAWindowThatIsNotCentred) {
  const RECT work = work_area();
  const LONG work_w = work.right - work.left, work_h = work.bottom - work.top;
  WindowEntry entry;
  entry.title = "overflow";
  entry.x = 0;
  entry.y = 0;
  entry.width = 20000;
  entry.height = 20000;

  // A margin: the outer window leaves it free of the work area; the position is the entry's.
  entry.prevent_overflow = PhysicalMargin{static_cast<std::uint32_t>(work_w / 2),
                                          static_cast<std::uint32_t>(work_h / 3)};
  {
    auto window = open(entry);
    ASSERT_TRUE(window);
    HWND w = window->hwnd();
    const RECT frame = frame_of(w);
    const SIZE client = client_size(w);
    EXPECT_EQ(client.cx, work_w - work_w / 2 - (frame.right - frame.left));
    EXPECT_EQ(client.cy, work_h - work_h / 3 - (frame.bottom - frame.top));
    RECT placed{};
    GetWindowRect(w, &placed);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
  }
  // The flag alone: the whole work area.
  entry.prevent_overflow = true;
  {
    auto window = open(entry);
    ASSERT_TRUE(window);
    const RECT frame = frame_of(window->hwnd());
    const SIZE client = client_size(window->hwnd());
    EXPECT_EQ(client.cx, work_w - (frame.right - frame.left));
    EXPECT_EQ(client.cy, work_h - (frame.bottom - frame.top));
  }
  // A window that fits keeps its size.
  entry.width = 300;
  entry.height = 200;
  {
    auto window = open(entry);
    ASSERT_TRUE(window);
    const SIZE client = client_size(window->hwnd());
    const double scale = GetDpiForWindow(window->hwnd()) / 96.0;
    EXPECT_EQ(client.cx, std::lround(300 * scale));
    EXPECT_EQ(client.cy, std::lround(200 * scale));
  }
}

}  // namespace
}  // namespace duvrel::shell
