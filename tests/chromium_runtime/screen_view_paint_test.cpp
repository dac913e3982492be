// The screen view as a window: where it sits, what it paints from the frames it is given, and the
// frames it refuses.
#include "chromium_runtime/screen_view_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>

#include "devtools/base64.h"

namespace duvrel::chromium_runtime::test {
namespace {

class ScreenViewPaintTest : public ScreenViewFixture {};

TEST_F(ScreenViewPaintTest, IsAChildAtItsBoundsThatMovesResizesAndHides) {
  HWND w = view_->hwnd();
  EXPECT_EQ(GetParent(w), parent_);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS),
            DWORD{WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS});

  auto placed = [&] {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT r = placed();
  EXPECT_EQ(r.left, kViewBounds.left);
  EXPECT_EQ(r.top, kViewBounds.top);
  EXPECT_EQ(r.right, kViewBounds.right);
  EXPECT_EQ(r.bottom, kViewBounds.bottom);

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
  EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(ScreenViewPaintTest, CreationFailsWithoutAParentWindow) {
  HRESULT hr = S_OK;
  EXPECT_EQ(ScreenView::create(nullptr, kViewBounds, nullptr, &hr), nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
  // A handle that was a window once.
  shell::unique_hwnd gone = make_parent(false);
  HWND stale = gone.get();
  gone.reset();
  hr = S_OK;
  EXPECT_EQ(ScreenView::create(stale, kViewBounds, nullptr, &hr), nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(ScreenViewPaintTest, OutlivesItsWindowWhenTheParentGoesFirst) {
  shell::unique_hwnd own_parent = make_parent(false);
  view_ = ScreenView::create(own_parent.get(), kViewBounds, nullptr);
  ASSERT_TRUE(view_);
  own_parent.reset();
  EXPECT_EQ(view_->hwnd(), nullptr);
  view_->set_bounds(RECT{0, 0, 10, 10});
  view_->set_visible(true);
  view_->set_background(kLeft);
  // Decoded still, with nowhere to go: the decoder's message to the window that has gone is lost.
  view_->show_frame(encode_two_colours(GUID_ContainerFormatPng));
  Sleep(200);
  pump();
  EXPECT_FALSE(view_->has_frame());
}

// JPEG decodes to 24-bit rows, the RGBA PNG to 32-bit ones and the grey PNG through the converter.
struct FormatCase {
  const char* name;
  const GUID* container;
  bool grey;
  COLORREF left, right;
  int tolerance;  // JPEG is lossy; away from the edge between the halves it stays close
};

TEST_F(ScreenViewPaintTest, PaintsFramesOneToOneAtTheTopLeftOverTheBackground) {
  int paints = 0;
  view_->set_on_painted([&] { ++paints; });

  // Before any frame: background everywhere, and no first paint yet.
  Capture before = shown();
  EXPECT_FALSE(view_->has_frame());
  EXPECT_TRUE(close_to(before.at(5, 5), kBackground, 0));
  EXPECT_TRUE(close_to(before.at(199, 119), kBackground, 0));
  EXPECT_EQ(paints, 0);

  for (const FormatCase& c :
       {FormatCase{"PNG", &GUID_ContainerFormatPng, false, kLeft, kRight, 0},
        FormatCase{"JPEG", &GUID_ContainerFormatJpeg, false, kLeft, kRight, 16},
        FormatCase{"grey PNG", &GUID_ContainerFormatPng, true, kGreyLeft, kGreyRight, 0}}) {
    SCOPED_TRACE(c.name);
    const std::string bytes = encode_two_colours(*c.container, c.grey);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(show(bytes), S_OK);
    EXPECT_TRUE(view_->has_frame());
    EXPECT_EQ(view_->frame_size().cx, LONG{kFrameWidth});
    EXPECT_EQ(view_->frame_size().cy, LONG{kFrameHeight});

    Capture after = shown();
    for (POINT p : {POINT{0, 0}, POINT{8, 24}, POINT{24, 47}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), c.left, c.tolerance)) << p.x << "," << p.y;
    }
    for (POINT p : {POINT{40, 0}, POINT{52, 24}, POINT{60, 47}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), c.right, c.tolerance)) << p.x << "," << p.y;
    }
    // Just past the frame's right and bottom edges, and the far corner.
    for (POINT p : {POINT{61, 10}, POINT{10, 48}, POINT{61, 48}, POINT{199, 119}}) {
      EXPECT_TRUE(close_to(after.at(p.x, p.y), kBackground, 0)) << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(paints, 1);  // the first frame's paint only

  // A new background shows at once around the frame that stays.
  view_->set_background(RGB(1, 2, 3));
  Capture recoloured = shown();
  EXPECT_TRUE(close_to(recoloured.at(150, 100), RGB(1, 2, 3), 0));
  EXPECT_TRUE(close_to(recoloured.at(52, 24), kGreyRight, 0));
}

std::string read_data_file(const char* name) {
  std::ifstream in(std::string(DUVREL_TEST_DATA_DIR) + "/screen/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frames as the browser encodes them, not only as Windows' encoders do.
TEST_F(ScreenViewPaintTest, PaintsTheBrowsersOwnJpegAndPng) {
  view_->set_background(RGB(0, 0, 0));  // the page's body has the fixture's background colour
  for (const char* name : {"two-halves.jpeg", "two-halves.png"}) {
    SCOPED_TRACE(name);
    const std::string bytes = read_data_file(name);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(show(bytes), S_OK);
    EXPECT_EQ(view_->frame_size().cx, 200);
    EXPECT_EQ(view_->frame_size().cy, 120);
    Capture after = shown();
    // The page: boxes of kLeft and kRight, 80 x 60 each, on a body of kBackground.
    EXPECT_TRUE(close_to(after.at(20, 30), kLeft, 8));
    EXPECT_TRUE(close_to(after.at(120, 30), kRight, 8));
    EXPECT_TRUE(close_to(after.at(100, 100), kBackground, 8));
    EXPECT_TRUE(close_to(after.at(180, 30), kBackground, 8));
  }
}

TEST_F(ScreenViewPaintTest, AFrameLargerThanTheViewIsCutAtItsEdges) {
  view_->set_bounds(RECT{10, 20, 10 + 40, 20 + 30});
  ASSERT_EQ(show(encode_two_colours(GUID_ContainerFormatPng)), S_OK);
  Capture after = shown();
  ASSERT_EQ(after.width, 40);
  EXPECT_TRUE(close_to(after.at(5, 29), kLeft, 0));
  EXPECT_TRUE(close_to(after.at(39, 29), kRight, 0));  // column 39 of 61: the right half
}

TEST_F(ScreenViewPaintTest, AFrameThatDoesNotDecodeIsRefusedAndThePreviousStays) {
  const std::string png = encode_two_colours(GUID_ContainerFormatPng);
  const std::string jpeg = encode_two_colours(GUID_ContainerFormatJpeg);
  ASSERT_GT(png.size(), 64u);
  ASSERT_GT(jpeg.size(), 64u);
  // Two good frames first, so the buffers the view decodes into have each been used once.
  view_->set_background(RGB(0, 0, 0));
  ASSERT_EQ(show(read_data_file("two-halves.png")), S_OK);
  ASSERT_EQ(show(png), S_OK);

  struct Damaged {
    const char* name;
    std::string bytes;
  };
  std::string flipped = png;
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
    const HRESULT hr = show(c.bytes);
    EXPECT_TRUE(FAILED(hr) && hr != E_PENDING) << std::hex << hr;
    EXPECT_TRUE(view_->has_frame());
    EXPECT_EQ(view_->frame_size().cx, LONG{kFrameWidth});
    Capture after = shown();
    EXPECT_TRUE(close_to(after.at(8, 24), kLeft, 0));
    EXPECT_TRUE(close_to(after.at(56, 24), kRight, 0));
    EXPECT_TRUE(close_to(after.at(100, 24), RGB(0, 0, 0), 0));
  }
}

// The browser's frames come as base64 text inside its messages; the view's thread decodes both.
TEST_F(ScreenViewPaintTest, DecodesBase64FramesAndRefusesBadText) {
  view_->set_background(RGB(0, 0, 0));
  const std::string png = read_data_file("two-halves.png");
  ASSERT_FALSE(png.empty());
  ASSERT_EQ(show(devtools::base64_encode(
                     std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())),
                 FrameData::base64),
            S_OK);
  EXPECT_EQ(view_->frame_size().cx, 200);
  EXPECT_TRUE(close_to(shown().at(20, 30), kLeft, 8));
  EXPECT_EQ(show("not base64 at all!", FrameData::base64), E_INVALIDARG);
  EXPECT_EQ(view_->frame_size().cx, 200);
}

// Frames 1 px wider each time, given about as fast as they decode while the view's thread is
// busy: the view takes some of them in, in order, and ends on the last; an older one never
// replaces a newer one.
TEST_F(ScreenViewPaintTest, FramesGivenFasterThanTheyDecodeShowInOrderEndingOnTheLast) {
  constexpr UINT kFrames = 40;
  constexpr LONG kWidth = 800;  // large enough for frames to queue up behind each other
  std::vector<std::string> frames;
  for (UINT i = 0; i < kFrames; ++i) {
    frames.push_back(encode_two_colours(GUID_ContainerFormatPng, false, kWidth + i, 400));
  }
  std::vector<LONG> taken;
  view_->set_on_frame([&](HRESULT hr) {
    EXPECT_EQ(hr, S_OK);
    taken.push_back(view_->frame_size().cx);
  });
  // The view's thread busy meanwhile: decoded frames wait for it, newer behind older.
  for (const std::string& frame : frames) {
    view_->show_frame(frame);
    Sleep(5);
  }
  const LONG last = kWidth + LONG{kFrames} - 1;
  ASSERT_TRUE(pump_until([&] { return !taken.empty() && taken.back() == last; }));
  pump_until([] { return false; }, 200);  // nothing else may come
  EXPECT_EQ(taken.back(), last);
  EXPECT_LE(taken.size(), size_t{kFrames});
  for (size_t i = 1; i < taken.size(); ++i) EXPECT_LT(taken[i - 1], taken[i]) << i;
  EXPECT_EQ(view_->frame_size().cx, last);
  EXPECT_TRUE(close_to(shown().at(10, 30), kLeft, 0));
}

// The view going, or its window going, while a frame decodes: the decoder's thread is stopped and
// joined, and nothing it finishes reaches a view or window that has gone.
TEST_F(ScreenViewPaintTest, GoesCleanlyWhileAFrameDecodes) {
  // Large enough to take a while to decode.
  const std::string big = encode_two_colours(GUID_ContainerFormatPng, false, 3000, 2000);
  ASSERT_FALSE(big.empty());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto view = ScreenView::create(parent_, kViewBounds, nullptr);
    ASSERT_TRUE(view);
    view->show_frame(big);
    view->show_frame(big);  // and one waiting behind it
    Sleep(static_cast<DWORD>(round * 20));
    view.reset();
    pump();
  }
  shell::unique_hwnd own_parent = make_parent(false);
  auto view = ScreenView::create(own_parent.get(), kViewBounds, nullptr);
  ASSERT_TRUE(view);
  int outcomes = 0;
  view->set_on_frame([&](HRESULT) { ++outcomes; });
  view->show_frame(big);
  own_parent.reset();  // the window closes mid-decode
  EXPECT_EQ(view->hwnd(), nullptr);
  Sleep(300);
  pump();
  EXPECT_EQ(outcomes, 0);
  view.reset();
}

// The view needs no COM of the thread it lives on: its decoder enters an apartment of its own,
// and leaves the view's thread as it found it, here outside COM while the process has an MTA that
// thread would otherwise reach implicitly.
TEST_F(ScreenViewPaintTest, DecodesOnAThreadOutsideComAndLeavesItOutside) {
  const std::string png = encode_two_colours(GUID_ContainerFormatPng);
  unique_event mta_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  unique_event done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread mta([&] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetEvent(mta_ready.get());
    WaitForSingleObject(done.get(), INFINITE);
    if (SUCCEEDED(hr)) CoUninitialize();
  });
  WaitForSingleObject(mta_ready.get(), INFINITE);

  HRESULT created = E_FAIL, outcome = E_PENDING, entered = E_FAIL;
  APTTYPEQUALIFIER reached = APTTYPEQUALIFIER_NONE;
  SIZE size{};
  std::thread outside([&] {
    APTTYPE type{};
    CoGetApartmentType(&type, &reached);
    shell::unique_hwnd parent = make_parent(false);
    auto view = ScreenView::create(parent.get(), kViewBounds, nullptr, &created);
    if (view) {
      view->set_on_frame([&](HRESULT hr) { outcome = hr; });
      view->show_frame(png);
      pump_until([&] { return outcome != E_PENDING; });
      size = view->frame_size();
      view.reset();
    }
    entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(entered)) CoUninitialize();
  });
  outside.join();
  SetEvent(done.get());
  mta.join();
  EXPECT_EQ(reached, APTTYPEQUALIFIER_IMPLICIT_MTA);
  EXPECT_EQ(created, S_OK);
  EXPECT_EQ(outcome, S_OK);
  EXPECT_EQ(size.cx, LONG{kFrameWidth});
  EXPECT_EQ(entered, S_OK);  // entering starts an apartment: the view had not entered one
}

}  // namespace
}  // namespace duvrel::chromium_runtime::test
