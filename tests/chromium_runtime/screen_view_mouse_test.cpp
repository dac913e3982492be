// Mouse input over the screen view, as messages sent and posted to it and as real input at a
// screen point: the events its sink gets, the capture and the focus.
#include "chromium_runtime/screen_view_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace duvrel::chromium_runtime::test {
namespace {

// Drives a live view with mouse messages and checks the events its sink collects in events_. Most
// tests call send, which returns the events from one message; two go through the message queue
// instead, one with posted messages and one with input injected at the cursor. Capture, focus and
// the held buttons are state of the window or the view, so the order of messages within a test
// matters: a release only means something after its press.
class ScreenViewMouseTest : public ScreenViewFixture {};

// One message with the event it must produce and whether the view holds the capture afterwards.
struct MouseStep {
  const char* name;
  UINT msg;
  WPARAM wp;
  int x, y;  // client coordinates (screen ones are made for wheel messages)
  MouseEventType type;
  MouseButton button;
  int click_count;
  int modifiers;
  int buttons;
  double delta_x, delta_y;
  bool captured_after;
};

TEST_F(ScreenViewMouseTest, MouseMessagesReachTheSinkWithCaptureWhileAButtonIsDown) {
  using T = MouseEventType;
  using B = MouseButton;
  // The rows form one sequence on one view and can't be reordered freely. The release after the
  // double click expects a click count of 2 because of the row before it, and the right release
  // keeps the capture only because the middle button is still down.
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
    // Windows puts screen coordinates in wheel messages and client coordinates in the other mouse
    // messages. Converting here lets the table use client coordinates throughout and checks that
    // the view converts them back.
    if (s.msg == WM_MOUSEWHEEL || s.msg == WM_MOUSEHWHEEL) {
      POINT screen{s.x, s.y};
      ClientToScreen(view_->hwnd(), &screen);
      x = screen.x;
      y = screen.y;
    }
    const std::vector<MouseEvent> got = send(s.msg, s.wp, x, y);
    // One message must give exactly one event; this also guards the front() below.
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
    EXPECT_EQ(GetCapture() == view_->hwnd(), s.captured_after);
  }
}

TEST_F(ScreenViewMouseTest, PostedPressTakesFocusAndCapture) {
  // The focus has to start elsewhere, or the check after the press would prove nothing.
  ASSERT_NE(GetFocus(), view_->hwnd());
  PostMessageW(view_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  // A posted message stays in the queue until it is dispatched, so no event can be expected before
  // this.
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

TEST_F(ScreenViewMouseTest, AltAndTheWindowsKeysCountFromTheKeyboardState) {
  // Mouse messages carry flags for Shift and Ctrl but none for Alt or the Windows keys, so the
  // view has to look those up. The high bit, 0x80, marks a key as down.
  BYTE keys[256]{};
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE pressed[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(pressed));
  pressed[VK_MENU] = 0x80;
  pressed[VK_LWIN] = 0x80;
  ASSERT_TRUE(SetKeyboardState(pressed));
  const std::vector<MouseEvent> got = send(WM_MOUSEMOVE, MK_SHIFT, 1, 2);
  // Restored before any assertion can leave the test, so the faked keys don't reach later tests.
  SetKeyboardState(keys);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].modifiers, kModifierAlt | kModifierMeta | kModifierShift);
}

TEST_F(ScreenViewMouseTest, LosingTheCaptureReleasesTheHeldButtonsOnce) {
  send(WM_MOUSEMOVE, 0, 10, 10);
  send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 14);
  send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 16, 18);
  ASSERT_EQ(GetCapture(), view_->hwnd());
  events_.clear();
  // Windows tells the losing window during this call, so the events are there without pumping.
  SetCapture(parent_);  // another window takes the mouse mid-drag
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].type, MouseEventType::released);
  EXPECT_EQ(events_[0].button, MouseButton::left);
  // The held bits drop one release at a time: 3 (left and right) becomes 2 after the left release
  // and 0 after the right.
  EXPECT_EQ(events_[0].buttons, kButtonsRight);
  EXPECT_EQ(events_[1].type, MouseEventType::released);
  EXPECT_EQ(events_[1].button, MouseButton::right);
  EXPECT_EQ(events_[1].buttons, 0);
  for (const MouseEvent& e : events_) {
    // A lost capture brings no position of its own, so both releases carry that of the last mouse
    // message, the right press at 16, 18.
    EXPECT_EQ(e.x, 16);
    EXPECT_EQ(e.y, 18);
  }
  ReleaseCapture();
  // The late releases were already reported; the browser must not hear them twice.
  EXPECT_TRUE(send(WM_LBUTTONUP, 0, 20, 20).empty());
  EXPECT_TRUE(send(WM_RBUTTONUP, 0, 20, 20).empty());
}

TEST_F(ScreenViewMouseTest, RealInputAtAScreenPointArrivesInClientCoordinates) {
  POINT target{33, 44};
  ClientToScreen(view_->hwnd(), &target);
  ASSERT_TRUE(SetCursorPos(target.x, target.y));
  // Moving the cursor can itself queue a move; it is drained and dropped before the click.
  pump();
  events_.clear();
  INPUT inputs[2]{};
  inputs[0].type = INPUT_MOUSE;
  // No move flag is set, so the click lands wherever the cursor already is.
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
  // Wakes on new input or after 50 ms, and gives up after 2 seconds so that a lost click fails the
  // test instead of hanging it.
  while (!released() && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  // Moves are left out because the number of them around a click isn't fixed.
  std::vector<MouseEvent> buttons;
  for (const MouseEvent& e : events_) {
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
}  // namespace duvrel::chromium_runtime::test
