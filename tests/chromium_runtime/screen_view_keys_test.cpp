// Keyboard, IME and focus messages at the screen view, through its keyboard input: what goes out
// for the browser.
#include <gtest/gtest.h>

#include <windows.h>
// imm.h needs windows.h first
#include <imm.h>

#include <string>
#include <vector>

#include "chromium_runtime/screen_view_test_support.h"
#include "webview2_runtime/chromium/keyboard_input.h"

namespace duvrel::chromium_runtime::test {
namespace {

struct Seen {
  std::string what;  // "down", "up", "char", "text", "focus", "blur"
  std::string text;  // the character or inserted text
  KeyStroke stroke;
  bool system = false;
};

class ScreenViewKeysTest : public ScreenViewFixture {
 protected:
  void SetUp() override {
    ScreenViewFixture::SetUp();
    KeyboardSinks sinks;
    sinks.key = [this](const KeyStroke& stroke) {
      seen_.push_back({stroke.down ? "down" : "up", "", stroke, stroke.system});
      return take_next_ && stroke.down ? (take_next_ = false, true) : false;
    };
    sinks.character = [this](const std::string& text, const devtools::WindowsKey&, bool system) {
      seen_.push_back({"char", text, {}, system});
    };
    sinks.insert_text = [this](const std::string& text) { seen_.push_back({"text", text}); };
    sinks.focus = [this](bool focused) { seen_.push_back({focused ? "focus" : "blur"}); };
    keyboard_ = std::make_unique<KeyboardInput>(std::move(sinks));
    view_->set_message_filter([this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
      return keyboard_->handle(hwnd, msg, wp, lp, r);
    });
    GetKeyboardState(saved_state_);
  }
  void TearDown() override {
    SetKeyboardState(saved_state_);
    ScreenViewFixture::TearDown();
  }

  // A key message's lParam: repeat count 1, the scan code, the extended and previous-state bits.
  static LPARAM key_lparam(unsigned scan, bool extended, bool was_down, bool released = false) {
    return static_cast<LPARAM>(1u | (scan << 16) | (extended ? 1u << 24 : 0) |
                               (was_down ? 1u << 30 : 0) | (released ? 1u << 31 : 0));
  }
  void send(UINT msg, WPARAM wp, LPARAM lp = 0) { SendMessageW(view_->hwnd(), msg, wp, lp); }
  void hold(int key, bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
  }
  // Messages posted to the view (its timer) for a while.
  void pump_for(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
      pump();
      Sleep(5);
    }
  }

  std::unique_ptr<KeyboardInput> keyboard_;
  std::vector<Seen> seen_;
  bool take_next_ = false;
  BYTE saved_state_[256]{};
};

TEST_F(ScreenViewKeysTest, KeyMessagesCarryTheirKeyScanCodeFlagsAndModifiers) {
  hold(VK_SHIFT, true);
  send(WM_KEYDOWN, 'A', key_lparam(0x1E, false, false));
  send(WM_KEYDOWN, 'A', key_lparam(0x1E, false, true));  // held: auto-repeat
  hold(VK_SHIFT, false);
  send(WM_KEYUP, 'A', key_lparam(0x1E, false, true, true));
  send(WM_KEYDOWN, VK_LEFT, key_lparam(0x4B, true, false));
  send(WM_SYSKEYDOWN, 'F', key_lparam(0x21, false, false) | (1 << 29));
  ASSERT_EQ(seen_.size(), 5u);
  EXPECT_EQ(seen_[0].what, "down");
  EXPECT_EQ(seen_[0].stroke.key.virtual_key, 'A');
  EXPECT_EQ(seen_[0].stroke.key.scan_code, 0x1Eu);
  EXPECT_EQ(seen_[0].stroke.key.modifiers, kModifierShift);
  EXPECT_EQ(seen_[0].stroke.key.layout_text, "A");  // what the layout types with Shift
  EXPECT_FALSE(seen_[0].stroke.key.auto_repeat);
  EXPECT_TRUE(seen_[1].stroke.key.auto_repeat);
  EXPECT_EQ(seen_[2].what, "up");
  EXPECT_FALSE(seen_[2].stroke.key.auto_repeat) << "a release is never a repeat";
  EXPECT_EQ(seen_[2].stroke.key.modifiers, 0);
  EXPECT_EQ(seen_[2].stroke.key.layout_text, "a");
  EXPECT_TRUE(seen_[3].stroke.key.extended);
  EXPECT_EQ(devtools::key_fields(seen_[3].stroke.key).code, "ArrowLeft");
  EXPECT_TRUE(seen_[4].system);
  EXPECT_EQ(seen_[4].stroke.lparam, key_lparam(0x21, false, false) | (1 << 29));
}

TEST_F(ScreenViewKeysTest, CharactersFollowTheirKeyAndATakenKeyTypesNothing) {
  send(WM_CHAR, 'x');
  send(WM_CHAR, 0xD83D);  // one character in two messages
  send(WM_CHAR, 0xDE00);
  send(WM_CHAR, 0xDE00);  // half a character alone is none
  send(WM_SYSCHAR, 'f');
  take_next_ = true;  // Escape is taken (by the program or a browser command): its 0x1B goes too
  send(WM_KEYDOWN, VK_ESCAPE, key_lparam(0x01, false, false));
  send(WM_CHAR, 0x1B);
  send(WM_KEYDOWN, 'B', key_lparam(0x30, false, false));
  send(WM_CHAR, 'b');
  std::vector<std::string> got;
  for (const Seen& s : seen_) got.push_back(s.what + ":" + s.text + (s.system ? ":system" : ""));
  const std::vector<std::string> expected = {
      "char:x", "char:\xF0\x9F\x98\x80", "char:f:system", "down:", "down:", "char:b"};
  EXPECT_EQ(got, expected);
}

TEST_F(ScreenViewKeysTest, CommittedImeCharactersGoOutAsOneText) {
  for (wchar_t c : std::wstring(L"\x65E5\x672C\xD83D\xDE00")) send(WM_IME_CHAR, c);
  EXPECT_TRUE(seen_.empty()) << "the run has not ended yet";
  pump_for(150);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].what, "text");
  EXPECT_EQ(seen_[0].text, "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80");
  // The end of the composition ends the run at once, and a key goes after the text before it.
  seen_.clear();
  send(WM_IME_STARTCOMPOSITION, 0);
  send(WM_IME_CHAR, L'\xE9');
  send(WM_IME_ENDCOMPOSITION, 0);
  send(WM_IME_CHAR, L'z');
  send(WM_KEYDOWN, VK_RETURN, key_lparam(0x1C, false, false));
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0].text, "\xC3\xA9");
  EXPECT_EQ(seen_[1].text, "z");
  EXPECT_EQ(seen_[2].what, "down");
  pump_for(100);
  EXPECT_EQ(seen_.size(), 3u) << "nothing twice";
}

TEST_F(ScreenViewKeysTest, AResultTheInputContextDoesNotHoldIsLeftToItsCharacters) {
  // Wine has no IME here: the context holds no result, so the message goes on to the default
  // handling (whose WM_IME_CHARs would carry the text) and nothing is inserted from it.
  send(WM_IME_COMPOSITION, L'x', GCS_RESULTSTR);
  pump_for(60);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(ScreenViewKeysTest, FocusChangesAreReportedAndEveryKeyIsTheViews) {
  SetFocus(view_->hwnd());
  SetFocus(parent_);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].what, "focus");
  EXPECT_EQ(seen_[1].what, "blur");
  const LRESULT code = SendMessageW(view_->hwnd(), WM_GETDLGCODE, VK_TAB, 0);
  EXPECT_EQ(code & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  EXPECT_EQ(code & DLGC_WANTTAB, DLGC_WANTTAB);
}

}  // namespace
}  // namespace duvrel::chromium_runtime::test
