// The screen view in a real top-level window: frames encoded here with WIC's own encoders, read
// back from the screen, and mouse messages as the window receives them.
#include "chromium_runtime/screen_view.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/win32/com_init.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::chromium_runtime {
namespace {

using Microsoft::WRL::ComPtr;

using unique_event = shell::unique_kernel_handle;

// Tests the view through a real window: each test makes a view in a parent shared by the suite,
// feeds it encoded frames or mouse messages, and checks the pixels read back or the events its
// sink stored. Frames go from encode_two_colours through show_frame, then shown paints what is
// pending and copies the client area for close_to to compare. Mouse messages go through send or
// the queue and end up in events_. The fixture enters COM before it creates the view and destroys
// the view before COM is left.
constexpr wchar_t kParentClass[] = L"DuvrelScreenViewTestParent";
constexpr RECT kViewBounds{10, 20, 210, 140};  // 200 x 120 inside the parent's client area
constexpr COLORREF kBackground = RGB(0x30, 0xA0, 0x50);
constexpr COLORREF kLeft = RGB(0xD0, 0x20, 0x30);
constexpr COLORREF kRight = RGB(0x20, 0x40, 0xE0);
// Smaller than the 200 x 120 view in both directions, so background stays visible to the right of
// and below the frame.
constexpr UINT kFrameWidth = 64;
constexpr UINT kFrameHeight = 48;

// Handles what is queued now and returns without waiting. Input that Windows has yet to deliver
// needs a wait around it.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Shown parents are shared by a whole suite: without a window manager, destroying a shown window
// waits about 2 s for the X server.
shell::unique_hwnd make_parent(bool shown) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kParentClass;
  // Runs once per parent made. Later registrations fail because the class exists already, which
  // does no harm: the first one stays in force.
  RegisterClassExW(&wc);
  // WS_CLIPCHILDREN keeps the parent's black background from being drawn over the view.
  shell::unique_hwnd parent(CreateWindowExW(0, kParentClass, L"screen view test",
                                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 50, 50, 400, 300,
                                            nullptr, nullptr, wc.hInstance, nullptr));
  // Hidden parents serve the tests that don't read pixels. A failed creation comes back as an
  // empty handle for the caller to check.
  if (parent && shown) {
    ShowWindow(parent.get(), SW_SHOWNORMAL);
    UpdateWindow(parent.get());
  }
  return parent;
}

// A frame of the test size, left half kLeft and right half kRight, in a container format.
std::string encode_two_colours(REFGUID container) {
  std::vector<std::uint8_t> bgra(kFrameWidth * kFrameHeight * 4);
  for (UINT y = 0; y < kFrameHeight; ++y) {
    for (UINT x = 0; x < kFrameWidth; ++x) {
      // Columns 0 to 31 are kLeft and 32 to 63 are kRight, in every row.
      const COLORREF c = x < kFrameWidth / 2 ? kLeft : kRight;
      std::uint8_t* p = &bgra[(y * kFrameWidth + x) * 4];
      // WIC's BGRA wants blue first, while a COLORREF keeps red in its lowest byte. kLeft is
      // stored as 30 20 D0 FF.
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
  // From here each step runs only if the ones before it succeeded, so hr keeps the first failure
  // for the message at the end. The calling thread must have entered COM.
  HRESULT hr =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
  // TRUE makes the stream own its memory and free it with the last reference.
  if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  if (SUCCEEDED(hr)) hr = wic->CreateEncoder(container, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &options);
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(kFrameWidth, kFrameHeight);
  if (SUCCEEDED(hr)) {
    // A row is 64 * 4 = 256 bytes and the whole buffer 256 * 48 = 12288.
    hr = wic->CreateBitmapFromMemory(kFrameWidth, kFrameHeight, GUID_WICPixelFormat32bppBGRA,
                                     kFrameWidth * 4, static_cast<UINT>(bgra.size()), bgra.data(),
                                     &source);
  }
  // The encoder converts to a format it writes (JPEG has no alpha).
  if (SUCCEEDED(hr)) hr = frame->WriteSource(source.Get(), nullptr);
  // The frame has to be committed before the encoder; only after both is the stream a complete
  // image.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  STATSTG stat{};
  if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
  // Encoding left the stream's position past the data, so reading without going back would miss
  // it.
  if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  // stat stays zeroed if a step failed; the string is then empty and the check below reports it.
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  if (SUCCEEDED(hr)) hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  if (FAILED(hr) || read != bytes.size() || bytes.empty()) {
    // Records a failure without leaving the test, since fatal assertions can't be used in a
    // function that returns a value. Callers get an empty string.
    ADD_FAILURE() << "encoding the test frame failed: HRESULT 0x" << std::hex << hr;
    return {};
  }
  return bytes;
}

// The window's client area as it is on the screen, top-down BGRX rows.
struct Capture {
  LONG width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  // A pixel reads as 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so the channels are taken apart
  // and put together again: 0x00D02030 gives RGB(0xD0, 0x20, 0x30). x and y must lie inside the
  // captured area.
  COLORREF at(LONG x, LONG y) const {
    const std::uint32_t p = pixels[static_cast<size_t>(y * width + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

// Copies the window's client area into a bitmap whose memory can be read directly. It takes what
// is there at that moment, so painting has to be finished first; shown sees to that.
Capture capture(HWND window) {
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
  // A negative height makes the bitmap top-down, so row 0 is the top one, as at() expects.
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel, rows need no padding and the pixels are exactly width * height values.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  shell::unique_hbitmap bitmap(
      CreateDIBSection(memory.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, out.width, out.height, screen, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the copy must have happened before the memory is read.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // bits belongs to the bitmap, which is deleted on return, so the pixels are copied out.
    out.pixels.assign(first, first + out.width * out.height);
    // A bitmap can't be deleted while it is selected into a device context.
    SelectObject(memory.get(), old);
  }
  ReleaseDC(window, screen);
  if (out.pixels.empty()) ADD_FAILURE() << "could not read the window back";
  return out;
}

::testing::AssertionResult close_to(COLORREF actual, COLORREF expected, int tolerance) {
  // The channels are widened to int before the subtraction, so a negative difference doesn't wrap:
  // 0x20 - 0xD0 is -176 and counts as 176.
  const int dr = std::abs(GetRValue(actual) - GetRValue(expected));
  const int dg = std::abs(GetGValue(actual) - GetGValue(expected));
  const int db = std::abs(GetBValue(actual) - GetBValue(expected));
  // The tolerance applies to each channel separately, not to their sum.
  if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << int(GetRValue(actual)) << ", " << int(GetGValue(actual)) << ", "
         << int(GetBValue(actual)) << ") is not within " << tolerance << " of ("
         << int(GetRValue(expected)) << ", " << int(GetGValue(expected)) << ", "
         << int(GetBValue(expected)) << ")";
}

// Gives each test a fresh view, event list and COM apartment, while the parent window lasts for
// the suite.
class ScreenViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shown_parent_ = make_parent(true); }
  static void TearDownTestSuite() { shown_parent_.reset(); }

  void SetUp() override {
    // The thread must be in COM before the view decodes anything. The apartment moves into
    // apartment_ so that it outlasts this function and, being a member, also TearDown.
    auto entered = shell::OleApartment::enter();
    ASSERT_TRUE(entered.ok());
    apartment_.emplace(std::move(entered).value());
    parent_ = shown_parent_.get();
    ASSERT_TRUE(IsWindow(parent_));
    // Puts the focus on the parent, so a test can see a press move it to the view.
    SetFocus(parent_);
    HRESULT hr = E_FAIL;
    view_ = ScreenView::create(
        parent_, kViewBounds, [this](const MouseEvent& e) { events_.push_back(e); }, &hr);
    ASSERT_TRUE(view_) << std::hex << hr;
    EXPECT_EQ(hr, S_OK);
    view_->set_background(kBackground);
    pump();
  }
  void TearDown() override {
    view_.reset();  // before the apartment ends: the view keeps a WIC factory
    // A test may end, or fail, with a button still down; the capture must not leak into the next
    // one.
    ReleaseCapture();
    pump();
  }

  // Paints what is pending and reads the view back.
  Capture shown() {
    pump();
    // Paints at once if part of the view is still invalid, so the capture can't show an older
    // state.
    UpdateWindow(view_->hwnd());
    return capture(view_->hwnd());
  }

  // Sends a mouse message with client coordinates and gives what the sink got.
  std::vector<MouseEvent> send(UINT msg, WPARAM wp, int x, int y) {
    // Cleared first, so the result holds only what this message caused. Sending to a window of the
    // same thread calls its procedure directly, and no pumping is needed.
    events_.clear();
    // MAKELPARAM keeps 16 bits of each coordinate: -3 travels as 0xFFFD, and the view has to read
    // it as signed.
    SendMessageW(view_->hwnd(), msg, wp, MAKELPARAM(x, y));
    return events_;
  }

  static inline shell::unique_hwnd shown_parent_;
  std::optional<shell::OleApartment> apartment_;
  HWND parent_ = nullptr;
  std::unique_ptr<ScreenView> view_;
  std::vector<MouseEvent> events_;
};

TEST_F(ScreenViewTest, IsAChildAtItsBoundsThatMovesResizesAndHides) {
  HWND w = view_->hwnd();
  EXPECT_EQ(GetParent(w), parent_);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS),
            DWORD{WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS});

  auto placed = [&] {
    RECT r{};
    GetWindowRect(w, &r);
    // GetWindowRect gives screen coordinates. The rectangle is mapped as two points, its top left
    // and bottom right corners.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT r = placed();
  EXPECT_EQ(r.left, kViewBounds.left);
  EXPECT_EQ(r.top, kViewBounds.top);
  EXPECT_EQ(r.right, kViewBounds.right);
  EXPECT_EQ(r.bottom, kViewBounds.bottom);

  // The bounds are edges, not a size: 130 - 30 = 100 wide and 90 - 40 = 50 high.
  view_->set_bounds(RECT{30, 40, 130, 90});
  r = placed();
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 50);

  view_->set_visible(false);
  EXPECT_FALSE(IsWindowVisible(w));
  view_->set_visible(true);
  // IsWindowVisible also looks at the ancestors, so this holds only under a shown parent.
  EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(ScreenViewTest, CreationFailsWithoutAParentWindow) {
  // Starts as success, so the check below passes only if create writes the reason.
  HRESULT hr = S_OK;
  EXPECT_EQ(ScreenView::create(nullptr, kViewBounds, nullptr, &hr), nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
  // A handle that was a window once.
  shell::unique_hwnd gone = make_parent(false);
  // Keeps the bare value past the window's destruction: a handle that isn't null but no longer
  // names a window.
  HWND stale = gone.get();
  gone.reset();
  hr = S_OK;
  EXPECT_EQ(ScreenView::create(stale, kViewBounds, nullptr, &hr), nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(ScreenViewTest, OutlivesItsWindowWhenTheParentGoesFirst) {
  shell::unique_hwnd own_parent = make_parent(false);
  // Replaces the fixture's view, which is destroyed here. The null sink is fine as no mouse input
  // follows.
  view_ = ScreenView::create(own_parent.get(), kViewBounds, nullptr);
  ASSERT_TRUE(view_);
  // Windows destroys child windows along with their parent. The view object must notice, give a
  // null handle and accept the calls below without a window.
  own_parent.reset();
  EXPECT_EQ(view_->hwnd(), nullptr);
  view_->set_bounds(RECT{0, 0, 10, 10});
  view_->set_visible(true);
  view_->set_background(kLeft);
  EXPECT_EQ(view_->show_frame(encode_two_colours(GUID_ContainerFormatPng)), S_OK);
  EXPECT_TRUE(view_->has_frame());
}

struct FormatCase {
  const char* name;
  const GUID* container;
  int tolerance;  // JPEG is lossy; away from the edge between the halves it stays close
};

TEST_F(ScreenViewTest, PaintsFramesOneToOneAtTheTopLeftOverTheBackground) {
  int paints = 0;
  view_->set_on_painted([&] { ++paints; });

  // Before any frame: background everywhere, and no first paint yet.
  Capture before = shown();
  EXPECT_FALSE(view_->has_frame());
  EXPECT_TRUE(close_to(before.at(5, 5), kBackground, 0));
  // The last pixel of the 200 x 120 client area.
  EXPECT_TRUE(close_to(before.at(199, 119), kBackground, 0));
  EXPECT_EQ(paints, 0);

  // PNG comes first and is compared exactly. JPEG then replaces it, which also shows that a later
  // frame doesn't call the paint callback again.
  for (const FormatCase& c : {FormatCase{"PNG", &GUID_ContainerFormatPng, 0},
                              FormatCase{"JPEG", &GUID_ContainerFormatJpeg, 16}}) {
    SCOPED_TRACE(c.name);
    const std::string bytes = encode_two_colours(*c.container);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(view_->show_frame(bytes), S_OK);
    EXPECT_TRUE(view_->has_frame());
    EXPECT_EQ(view_->frame_size().cx, LONG{kFrameWidth});
    EXPECT_EQ(view_->frame_size().cy, LONG{kFrameHeight});

    Capture after = shown();
    // The sample points stay at least 8 columns from the edge at column 32, where JPEG may blend
    // the two colours.
    for (POINT p : {POINT{0, 0}, POINT{8, 24}, POINT{24, 47}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), kLeft, c.tolerance)) << p.x << "," << p.y;
    }
    for (POINT p : {POINT{40, 0}, POINT{56, 24}, POINT{63, 47}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), kRight, c.tolerance)) << p.x << "," << p.y;
    }
    // Just past the frame's right and bottom edges, and the far corner.
    for (POINT p : {POINT{64, 10}, POINT{10, 48}, POINT{64, 48}, POINT{199, 119}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), kBackground, 0)) << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(paints, 1);  // the first frame's paint only

  // A new background shows at once around the frame that stays.
  view_->set_background(RGB(1, 2, 3));
  Capture recoloured = shown();
  EXPECT_TRUE(close_to(recoloured.at(150, 100), RGB(1, 2, 3), 0));
  // The frame still on show is the JPEG one, hence the tolerance.
  EXPECT_TRUE(close_to(recoloured.at(56, 24), kRight, 16));
}

TEST_F(ScreenViewTest, AFrameLargerThanTheViewIsCutAtItsEdges) {
  // The view becomes 40 x 30, smaller than the 64 x 48 frame both ways.
  view_->set_bounds(RECT{10, 20, 10 + 40, 20 + 30});
  ASSERT_EQ(view_->show_frame(encode_two_colours(GUID_ContainerFormatPng)), S_OK);
  Capture after = shown();
  ASSERT_EQ(after.width, 40);
  // Row 29 is the last one visible.
  EXPECT_TRUE(close_to(after.at(5, 29), kLeft, 0));
  EXPECT_TRUE(close_to(after.at(39, 29), kRight, 0));  // column 39 of 64: the right half
}

TEST_F(ScreenViewTest, AFrameThatDoesNotDecodeIsRefusedAndThePreviousStays) {
  const std::string png = encode_two_colours(GUID_ContainerFormatPng);
  const std::string jpeg = encode_two_colours(GUID_ContainerFormatJpeg);
  // The cuts and the inverted range below rely on these sizes; a very short string would make
  // size() - 12 wrap around.
  ASSERT_GT(png.size(), 64u);
  ASSERT_GT(jpeg.size(), 64u);
  // The frame that must survive every refusal below.
  ASSERT_EQ(view_->show_frame(png), S_OK);

  struct Damaged {
    const char* name;
    std::string bytes;
  };
  std::string flipped = png;
  // A PNG's signature and header chunk fill its first 33 bytes and its end chunk the last 12.
  // Inverting from byte 40 up to the end chunk leaves both intact, so the damage shows only once
  // decoding gets past the header.
  for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  const Damaged cases[] = {
      {"nothing", ""},
      {"text", "not an image at all"},
      {"PNG signature only", png.substr(0, 8)},
      {"PNG cut in half", png.substr(0, png.size() / 2)},
      {"PNG with its data inverted", flipped},
      {"JPEG cut inside its headers", jpeg.substr(0, 20)},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    const HRESULT hr = view_->show_frame(c.bytes);
    // Only failure is required, not a particular code, since the damage is noticed at different
    // stages.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_TRUE(view_->has_frame());
    EXPECT_EQ(view_->frame_size().cx, LONG{kFrameWidth});
    Capture after = shown();
    EXPECT_TRUE(close_to(after.at(8, 24), kLeft, 0));
    EXPECT_TRUE(close_to(after.at(56, 24), kRight, 0));
    EXPECT_TRUE(close_to(after.at(100, 24), kBackground, 0));
  }
}

TEST_F(ScreenViewTest, ReportsAThreadOutsideComInsteadOfEnteringIt) {
  const std::string png = encode_two_colours(GUID_ContainerFormatPng);
  // A multithreaded apartment in the process, which a thread outside COM reaches implicitly.
  unique_event mta_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  unique_event done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Keeps the multithreaded apartment alive until done is set.
  std::thread mta([&] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetEvent(mta_ready.get());
    WaitForSingleObject(done.get(), INFINITE);
    if (SUCCEEDED(hr)) CoUninitialize();
  });
  // The other thread must not start before the apartment exists, or it would have nothing to reach
  // implicitly.
  WaitForSingleObject(mta_ready.get(), INFINITE);

  // Each starting value differs from the one expected at the end, so a step that never ran can't
  // pass for a success.
  HRESULT created = E_FAIL, shown_hr = S_OK, entered = E_FAIL;
  APTTYPEQUALIFIER reached = APTTYPEQUALIFIER_NONE;
  bool had_frame = true;
  std::thread outside([&] {
    APTTYPE type{};
    CoGetApartmentType(&type, &reached);
    // A window belongs to the thread that creates it, so this thread needs its own parent. The
    // view, declared later, is destroyed first.
    shell::unique_hwnd parent = make_parent(false);
    auto view = ScreenView::create(parent.get(), kViewBounds, nullptr, &created);
    if (view) {
      shown_hr = view->show_frame(png);
      had_frame = view->has_frame();
    }
    // The view left the thread as it found it: outside COM, so entering starts an apartment.
    entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(entered)) CoUninitialize();
  });
  // Joined before done is set, so the apartment lasts as long as this thread does.
  outside.join();
  SetEvent(done.get());
  mta.join();
  // Confirms the setup: the thread really did reach COM without having entered it.
  EXPECT_EQ(reached, APTTYPEQUALIFIER_IMPLICIT_MTA);
  EXPECT_EQ(created, S_OK);
  EXPECT_EQ(shown_hr, CO_E_NOTINITIALIZED);
  EXPECT_FALSE(had_frame);
  // S_OK means this was the thread's first entry. Had the view entered COM and stayed, the result
  // would be S_FALSE or an error.
  EXPECT_EQ(entered, S_OK);
}

// One mouse message as sent to the view and the event the sink must get.
struct MouseStep {
  const char* name;
  UINT msg;
  WPARAM wp;
  int x, y;  // client coordinates (screen ones are made for wheel messages)
  // From here on, what the event must hold after the message.
  MouseEventType type;
  MouseButton button;
  int click_count;
  int modifiers;
  int buttons;
  double delta_x, delta_y;
  bool captured_after;
};

TEST_F(ScreenViewTest, MouseMessagesReachTheSinkWithCaptureWhileAButtonIsDown) {
  using T = MouseEventType;
  using B = MouseButton;
  // Run in order on one view, so each row starts from the buttons and capture the last one left.
  // The wheel's distance is the signed high word of wp: -240 is packed as 65296 and must come out
  // as delta_y +240. Vertical distances change sign for the browser, horizontal ones don't.
  const MouseStep steps[] = {
      {"move", WM_MOUSEMOVE, 0, 3, 4, T::moved, B::none, 0, 0, 0, 0, 0, false},
      {"left press", WM_LBUTTONDOWN, MK_LBUTTON, 5, 6, T::pressed, B::left, 1, 0, kButtonsLeft, 0,
       0, true},
      {"drag past the edge", WM_MOUSEMOVE, MK_LBUTTON, -3, 130, T::moved, B::left, 0, 0,
       kButtonsLeft, 0, 0, true},
      {"left release", WM_LBUTTONUP, 0, 7, 8, T::released, B::left, 1, 0, 0, 0, 0, false},
      {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON, 7, 8, T::pressed, B::left, 2, 0, kButtonsLeft,
       0, 0, true},
      {"its release", WM_LBUTTONUP, 0, 7, 8, T::released, B::left, 2, 0, 0, 0, 0, false},
      {"right press with ctrl and shift", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, 9, 10,
       T::pressed, B::right, 1, kModifierCtrl | kModifierShift, kButtonsRight, 0, 0, true},
      {"middle press too", WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 11, 12, T::pressed, B::middle,
       1, 0, kButtonsRight | kButtonsMiddle, 0, 0, true},
      {"right release keeps the capture", WM_RBUTTONUP, MK_MBUTTON, 13, 14, T::released, B::right,
       1, 0, kButtonsMiddle, 0, 0, true},
      {"middle release", WM_MBUTTONUP, 0, 15, 16, T::released, B::middle, 1, 0, 0, 0, 0, false},
      {"wheel away from the user", static_cast<UINT>(WM_MOUSEWHEEL),
       MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 20, 30, T::wheel, B::none, 0, kModifierCtrl, 0, 0,
       -WHEEL_DELTA, false},
      {"wheel towards the user, two notches", static_cast<UINT>(WM_MOUSEWHEEL),
       MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 199, 0, T::wheel, B::none, 0, 0, 0, 0,
       2 * WHEEL_DELTA, false},
      {"tilt left", static_cast<UINT>(WM_MOUSEHWHEEL),
       MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), 0, 119, T::wheel, B::none, 0,
       kModifierShift, 0, -WHEEL_DELTA, 0, false},
  };
  for (const MouseStep& s : steps) {
    SCOPED_TRACE(s.name);
    int x = s.x, y = s.y;
    // Wheel messages carry screen coordinates, unlike the rest, so the table's client point is
    // converted before sending.
    if (s.msg == WM_MOUSEWHEEL || s.msg == WM_MOUSEHWHEEL) {
      POINT screen{s.x, s.y};
      ClientToScreen(view_->hwnd(), &screen);
      x = screen.x;
      y = screen.y;
    }
    const std::vector<MouseEvent> got = send(s.msg, s.wp, x, y);
    ASSERT_EQ(got.size(), 1u);
    const MouseEvent& e = got.front();
    EXPECT_EQ(e.type, s.type);
    EXPECT_EQ(e.x, s.x);
    EXPECT_EQ(e.y, s.y);
    EXPECT_EQ(e.button, s.button);
    EXPECT_EQ(e.click_count, s.click_count);
    EXPECT_EQ(e.modifiers, s.modifiers);
    EXPECT_EQ(e.buttons, s.buttons);
    EXPECT_EQ(e.delta_x, s.delta_x);
    EXPECT_EQ(e.delta_y, s.delta_y);
    // The capture must last from the first press to the last release, so that drags outside the
    // view still reach it.
    EXPECT_EQ(GetCapture() == view_->hwnd(), s.captured_after);
  }
}

TEST_F(ScreenViewTest, PostedPressTakesFocusAndCapture) {
  ASSERT_NE(GetFocus(), view_->hwnd());
  // Posted rather than sent, to take the path through the queue that real input takes.
  PostMessageW(view_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  pump();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, MouseEventType::pressed);
  EXPECT_EQ(events_[0].x, 40);
  EXPECT_EQ(events_[0].y, 50);
  EXPECT_EQ(GetFocus(), view_->hwnd());
  EXPECT_EQ(GetCapture(), view_->hwnd());
  PostMessageW(view_->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(41, 51));
  pump();
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].type, MouseEventType::released);
  EXPECT_EQ(events_[1].x, 41);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScreenViewTest, AltAndTheWindowsKeysCountFromTheKeyboardState) {
  BYTE keys[256]{};
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE pressed[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(pressed));
  // Set directly, as the message's own flags have no bit for Alt or the Windows keys.
  pressed[VK_MENU] = 0x80;
  pressed[VK_LWIN] = 0x80;
  ASSERT_TRUE(SetKeyboardState(pressed));
  const std::vector<MouseEvent> got = send(WM_MOUSEMOVE, MK_SHIFT, 1, 2);
  // Put back before the assertions, which may end the test early.
  SetKeyboardState(keys);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].modifiers, kModifierAlt | kModifierMeta | kModifierShift);
}

TEST_F(ScreenViewTest, LosingTheCaptureReleasesTheHeldButtonsOnce) {
  send(WM_MOUSEMOVE, 0, 10, 10);
  send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 14);
  send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 16, 18);
  ASSERT_EQ(GetCapture(), view_->hwnd());
  events_.clear();
  // The view is told of the loss inside this call, so both releases are already in events_.
  SetCapture(parent_);  // another window takes the mouse mid-drag
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].type, MouseEventType::released);
  EXPECT_EQ(events_[0].button, MouseButton::left);
  EXPECT_EQ(events_[0].buttons, kButtonsRight);
  EXPECT_EQ(events_[1].type, MouseEventType::released);
  EXPECT_EQ(events_[1].button, MouseButton::right);
  EXPECT_EQ(events_[1].buttons, 0);
  for (const MouseEvent& e : events_) {
    // Both releases reuse the point of the last message, the right press.
    EXPECT_EQ(e.x, 16);
    EXPECT_EQ(e.y, 18);
  }
  ReleaseCapture();
  // The late releases were already reported; the browser must not hear them twice.
  EXPECT_TRUE(send(WM_LBUTTONUP, 0, 20, 20).empty());
  EXPECT_TRUE(send(WM_RBUTTONUP, 0, 20, 20).empty());
}

TEST_F(ScreenViewTest, RealInputAtAScreenPointArrivesInClientCoordinates) {
  POINT target{33, 44};
  ClientToScreen(view_->hwnd(), &target);
  ASSERT_TRUE(SetCursorPos(target.x, target.y));
  // Drains the move that placing the cursor may cause, so it isn't mixed with the click.
  pump();
  events_.clear();
  INPUT inputs[2]{};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  // Hardware input is queued; wait a little for it to arrive.
  const ULONGLONG end = GetTickCount64() + 2000;
  auto released = [&] {
    for (const MouseEvent& e : events_) {
      if (e.type == MouseEventType::released) return true;
    }
    return false;
  };
  // Pumps until the release arrives, for at most 2 seconds.
  while (!released() && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  std::vector<MouseEvent> buttons;
  for (const MouseEvent& e : events_) {
    // Windows may add moves around the click, so only the other events are counted.
    if (e.type != MouseEventType::moved) buttons.push_back(e);
  }
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].type, MouseEventType::pressed);
  EXPECT_EQ(buttons[0].button, MouseButton::left);
  EXPECT_EQ(buttons[0].click_count, 1);
  EXPECT_EQ(buttons[1].type, MouseEventType::released);
  for (const MouseEvent& e : buttons) {
    EXPECT_EQ(e.x, 33);
    EXPECT_EQ(e.y, 44);
  }
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace duvrel::chromium_runtime
