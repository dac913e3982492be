// The screen view's test fixture: a shown parent window, frames encoded with WIC's own encoders,
// and the view read back from the screen.
#pragma once

#include <gtest/gtest.h>

#include <objidl.h>
#include <wincodec.h>
#include <windows.h>

#include <wrl/client.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chromium_runtime/ole_apartment.h"
#include "shell/win32/unique_handle.h"
#include "webview2_runtime/chromium/screen_view.h"

namespace duvrel::chromium_runtime::test {

using Microsoft::WRL::ComPtr;

using unique_event = shell::unique_kernel_handle;

constexpr wchar_t kParentClass[] = L"DuvrelScreenViewTestParent";
constexpr RECT kViewBounds{10, 20, 210, 140};  // 200 x 120 inside the parent's client area
constexpr COLORREF kBackground = RGB(0x30, 0xA0, 0x50);
constexpr COLORREF kLeft = RGB(0xD0, 0x20, 0x30);
constexpr COLORREF kRight = RGB(0x20, 0x40, 0xE0);
constexpr COLORREF kGreyLeft = RGB(0x30, 0x30, 0x30);
constexpr COLORREF kGreyRight = RGB(0xD0, 0xD0, 0xD0);
// Not a multiple of 4: 24-bit rows need padding.
constexpr UINT kFrameWidth = 61;
constexpr UINT kFrameHeight = 48;

inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Runs the thread's messages until `done` or `timeout_ms` has passed; true when done.
template <class Done>
bool pump_until(Done done, DWORD timeout_ms = 10000) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    pump();
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

// Tests share one shown parent: without a window manager, destroying a shown window waits about
// 2 s for the X server.
inline shell::unique_hwnd make_parent(bool shown) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kParentClass;
  RegisterClassExW(&wc);
  shell::unique_hwnd parent(CreateWindowExW(0, kParentClass, L"screen view test",
                                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 50, 50, 400, 300,
                                            nullptr, nullptr, wc.hInstance, nullptr));
  if (parent && shown) {
    ShowWindow(parent.get(), SW_SHOWNORMAL);
    UpdateWindow(parent.get());
  }
  return parent;
}

// A frame of the test size (or `width` x `height`), left half kLeft and right half kRight (or
// kGreyLeft and kGreyRight as 8-bit grey), in a container format.
inline std::string encode_two_colours(REFGUID container, bool grey = false,
                                      UINT width = kFrameWidth, UINT height = kFrameHeight) {
  const UINT channels = grey ? 1 : 4;
  std::vector<std::uint8_t> source_pixels(static_cast<size_t>(width) * height * channels);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const bool left = x < width / 2;
      std::uint8_t* p = &source_pixels[(static_cast<size_t>(y) * width + x) * channels];
      if (grey) {
        p[0] = GetRValue(left ? kGreyLeft : kGreyRight);
        continue;
      }
      const COLORREF c = left ? kLeft : kRight;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
      p[3] = 0xFF;
    }
  }
  ComPtr<IWICImagingFactory> wic;
  ComPtr<IStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  ComPtr<IWICBitmap> source;
  HRESULT hr =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
  if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  if (SUCCEEDED(hr)) hr = wic->CreateEncoder(container, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &options);
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
  if (SUCCEEDED(hr)) {
    hr = wic->CreateBitmapFromMemory(
        width, height, grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat32bppBGRA,
        width * channels, static_cast<UINT>(source_pixels.size()), source_pixels.data(), &source);
  }
  // The encoder converts to a format it writes (JPEG has no alpha).
  if (SUCCEEDED(hr)) hr = frame->WriteSource(source.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  STATSTG stat{};
  if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  if (SUCCEEDED(hr)) hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  if (FAILED(hr) || read != bytes.size() || bytes.empty()) {
    ADD_FAILURE() << "encoding the test frame failed: HRESULT 0x" << std::hex << hr;
    return {};
  }
  return bytes;
}

// The window's client area as it is on the screen, top-down BGRX rows.
struct Capture {
  LONG width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  COLORREF at(LONG x, LONG y) const {
    const std::uint32_t p = pixels[static_cast<size_t>(y * width + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

inline Capture capture(HWND window) {
  Capture out;
  RECT client{};
  GetClientRect(window, &client);
  out.width = client.right;
  out.height = client.bottom;
  HDC screen = GetDC(window);
  shell::unique_memory_dc memory(CreateCompatibleDC(screen));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = out.width;
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  shell::unique_hbitmap bitmap(
      CreateDIBSection(memory.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, out.width, out.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    out.pixels.assign(first, first + out.width * out.height);
    SelectObject(memory.get(), old);
  }
  ReleaseDC(window, screen);
  if (out.pixels.empty()) ADD_FAILURE() << "could not read the window back";
  return out;
}

inline ::testing::AssertionResult close_to(COLORREF actual, COLORREF expected, int tolerance) {
  const int dr = std::abs(GetRValue(actual) - GetRValue(expected));
  const int dg = std::abs(GetGValue(actual) - GetGValue(expected));
  const int db = std::abs(GetBValue(actual) - GetBValue(expected));
  if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << int(GetRValue(actual)) << ", " << int(GetGValue(actual)) << ", "
         << int(GetBValue(actual)) << ") is not within " << tolerance << " of ("
         << int(GetRValue(expected)) << ", " << int(GetGValue(expected)) << ", "
         << int(GetBValue(expected)) << ")";
}

// One shown parent for the whole program, destroyed at its end.
inline HWND shown_parent() {
  static shell::unique_hwnd parent = make_parent(true);
  return parent.get();
}

class ScreenViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto entered = OleApartment::enter();
    ASSERT_TRUE(entered.ok());
    apartment_.emplace(std::move(entered).value());
    parent_ = shown_parent();
    ASSERT_TRUE(IsWindow(parent_));
    SetFocus(parent_);
    HRESULT hr = E_FAIL;
    view_ = ScreenView::create(
        parent_, kViewBounds, [this](const MouseEvent& e) { events_.push_back(e); }, &hr);
    ASSERT_TRUE(view_) << std::hex << hr;
    EXPECT_EQ(hr, S_OK);
    view_->set_background(kBackground);
    view_->set_on_frame([this](HRESULT outcome) { outcomes_.push_back(outcome); });
    pump();
  }
  void TearDown() override {
    view_.reset();
    ReleaseCapture();
    pump();
  }

  // Gives the view a frame and runs messages until its outcome arrives: S_OK when the view took
  // it in, the refusal otherwise; E_PENDING when nothing came.
  HRESULT show(std::string bytes, FrameData kind = FrameData::bytes) {
    outcomes_.clear();
    view_->show_frame(std::move(bytes), kind);
    if (!pump_until([this] { return !outcomes_.empty(); })) return E_PENDING;
    return outcomes_.front();
  }

  // Paints what is pending and reads the view back.
  Capture shown() {
    pump();
    UpdateWindow(view_->hwnd());
    return capture(view_->hwnd());
  }

  // Sends a mouse message with client coordinates and gives what the sink got.
  std::vector<MouseEvent> send(UINT msg, WPARAM wp, int x, int y) {
    events_.clear();
    SendMessageW(view_->hwnd(), msg, wp, MAKELPARAM(x, y));
    return events_;
  }

  std::optional<OleApartment> apartment_;
  HWND parent_ = nullptr;
  std::unique_ptr<ScreenView> view_;
  std::vector<MouseEvent> events_;
  std::vector<HRESULT> outcomes_;
};

}  // namespace duvrel::chromium_runtime::test
