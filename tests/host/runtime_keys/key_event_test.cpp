// Windows key messages in the input protocol's terms, and the browser's own key commands.
#include "webview2_runtime/keys/key_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webview2_runtime/keys/browser_keys.h"

namespace duvrel::devtools {
namespace {

constexpr int kNone = 0;
constexpr int kShift = kModifierShift;
constexpr int kCtrl = kModifierCtrl;
constexpr int kAlt = kModifierAlt;

struct Case {
  const char* what;
  WindowsKey in;
  std::string key;
  std::string code;
  KeyLocation location;
  bool types_character;
};

TEST(KeyEvent, TranslatesVirtualKeyScanCodeExtendedFlagAndModifiers) {
  // {vk, scan, extended, repeat, modifiers, layout text, dead}
  const std::vector<Case> cases = {
      {"a letter, US layout assumed",
       {0x41, 0x1E, false, false, kNone},
       "a",
       "KeyA",
       KeyLocation::standard,
       true},
      {"Shift+letter",
       {0x4C, 0x26, false, false, kShift},
       "L",
       "KeyL",
       KeyLocation::standard,
       true},
      {"Shift+digit",
       {0x31, 0x02, false, false, kShift},
       "!",
       "Digit1",
       KeyLocation::standard,
       true},
      {"Ctrl+letter keeps its letter",
       {0x52, 0x13, false, false, kCtrl},
       "r",
       "KeyR",
       KeyLocation::standard,
       true},
      {"the layout's text wins (a German Z key)",
       {0x5A, 0x15, false, false, kNone, "z"},
       "z",
       "KeyY",
       KeyLocation::standard,
       true},
      {"a non-ASCII layout text",
       {0xDE, 0x28, false, false, kNone, "\xC3\xA4"},
       "\xC3\xA4",
       "Quote",
       KeyLocation::standard,
       true},
      {"a dead key",
       {0xDD, 0x1B, false, false, kNone, "", true},
       "Dead",
       "BracketRight",
       KeyLocation::standard,
       true},
      {"Backspace",
       {0x08, 0x0E, false, false, kNone},
       "Backspace",
       "Backspace",
       KeyLocation::standard,
       true},
      {"Tab", {0x09, 0x0F, false, false, kNone}, "Tab", "Tab", KeyLocation::standard, true},
      {"Enter", {0x0D, 0x1C, false, false, kNone}, "Enter", "Enter", KeyLocation::standard, true},
      {"the keypad's Enter is the extended one",
       {0x0D, 0x1C, true, false, kNone},
       "Enter",
       "NumpadEnter",
       KeyLocation::numpad,
       true},
      {"an arrow (extended)",
       {0x25, 0x4B, true, false, kNone},
       "ArrowLeft",
       "ArrowLeft",
       KeyLocation::standard,
       false},
      {"keypad 4 without Num Lock is an arrow on the keypad",
       {0x25, 0x4B, false, false, kNone},
       "ArrowLeft",
       "Numpad4",
       KeyLocation::numpad,
       false},
      {"keypad 4 with Num Lock",
       {0x64, 0x4B, false, false, kNone},
       "4",
       "Numpad4",
       KeyLocation::numpad,
       true},
      {"left Shift",
       {0x10, 0x2A, false, false, kShift},
       "Shift",
       "ShiftLeft",
       KeyLocation::left,
       false},
      {"right Shift",
       {0x10, 0x36, false, false, kShift},
       "Shift",
       "ShiftRight",
       KeyLocation::right,
       false},
      {"right Ctrl (extended)",
       {0x11, 0x1D, true, false, kCtrl},
       "Control",
       "ControlRight",
       KeyLocation::right,
       false},
      {"right Alt (extended)",
       {0x12, 0x38, true, false, kAlt},
       "Alt",
       "AltRight",
       KeyLocation::right,
       false},
      {"the Windows key",
       {0x5B, 0x5B, true, false, kModifierMeta},
       "Meta",
       "MetaLeft",
       KeyLocation::left,
       false},
      {"Num Lock comes extended",
       {0x90, 0x45, true, false, kNone},
       "NumLock",
       "NumLock",
       KeyLocation::standard,
       false},
      {"Pause does not",
       {0x13, 0x45, false, false, kNone},
       "Pause",
       "Pause",
       KeyLocation::standard,
       false},
      {"Delete (extended)",
       {0x2E, 0x53, true, false, kNone},
       "Delete",
       "Delete",
       KeyLocation::standard,
       false},
      {"F5", {0x74, 0x3F, false, false, kNone}, "F5", "F5", KeyLocation::standard, false},
      {"F12", {0x7B, 0x58, false, false, kNone}, "F12", "F12", KeyLocation::standard, false},
      {"Escape",
       {0x1B, 0x01, false, false, kNone},
       "Escape",
       "Escape",
       KeyLocation::standard,
       true},
      {"Shift+equals is plus",
       {0xBB, 0x0D, false, false, kShift | kCtrl},
       "+",
       "Equal",
       KeyLocation::standard,
       true},
      {"space", {0x20, 0x39, false, false, kNone}, " ", "Space", KeyLocation::standard, true},
      // A sender without scan codes (a posted message, an on-screen keyboard).
      {"no scan code: the code from the virtual key",
       {0x41, 0, false, false, kNone},
       "a",
       "KeyA",
       KeyLocation::standard,
       true},
      {"no scan code, an arrow",
       {0x28, 0, false, false, kNone},
       "ArrowDown",
       "ArrowDown",
       KeyLocation::standard,
       false},
      {"no scan code, a keypad digit",
       {0x69, 0, false, false, kNone},
       "9",
       "Numpad9",
       KeyLocation::numpad,
       true},
      {"an unknown key",
       {0xFF, 0, false, false, kNone},
       "Unidentified",
       "",
       KeyLocation::standard,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyFields f = key_fields(c.in);
    EXPECT_EQ(f.key, c.key);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.location, c.location);
    EXPECT_EQ(f.is_keypad, c.location == KeyLocation::numpad);
    EXPECT_EQ(f.types_character, c.types_character);
    EXPECT_EQ(f.windows_virtual_key_code, static_cast<int>(c.in.virtual_key));
    EXPECT_EQ(f.modifiers, c.in.modifiers);
  }
}

TEST(KeyEvent, KeyDownsAreRawSoTheCharacterEventTypesTheTextOnce) {
  WindowsKey held{0x41, 0x1E, false, true, kShift};
  const KeyFields fields = key_fields(held);
  const Json down = key_event_params(KeyEventType::raw_key_down, fields);
  EXPECT_EQ(down["type"], "rawKeyDown");
  EXPECT_FALSE(down.contains("text"));
  EXPECT_EQ(down["key"], "A");
  EXPECT_EQ(down["code"], "KeyA");
  EXPECT_EQ(down["windowsVirtualKeyCode"], 0x41);
  EXPECT_EQ(down["modifiers"], kShift);
  EXPECT_EQ(down["autoRepeat"], true);
  EXPECT_EQ(down["isSystemKey"], false);
  const Json typed = key_event_params(KeyEventType::character, fields, "A");
  EXPECT_EQ(typed["type"], "char");
  EXPECT_EQ(typed["text"], "A");
  EXPECT_EQ(typed["unmodifiedText"], "A");
  const Json up = key_event_params(KeyEventType::key_up, fields, {}, true);
  EXPECT_EQ(up["type"], "keyUp");
  EXPECT_FALSE(up.contains("text"));
  EXPECT_EQ(up["isSystemKey"], true);
  const Json keypad = key_event_params(KeyEventType::raw_key_down, key_fields({0x0D, 0x1C, true}));
  EXPECT_EQ(keypad["location"], 3);
  EXPECT_EQ(keypad["isKeypad"], true);
}

TEST(KeyEvent, AcceleratorsAreCtrlOrAltKeysEscapeAndKeysThatTypeNothingButNeverShift) {
  struct Accelerator {
    WindowsKey key;
    bool accelerator;
  };
  const std::vector<Accelerator> cases = {
      {{0x41, 0x1E, false, false, kNone}, false},           // a
      {{0x41, 0x1E, false, false, kShift}, false},          // Shift+A
      {{0x41, 0x1E, false, false, kCtrl}, true},            // Ctrl+A
      {{0x46, 0x21, false, false, kAlt}, true},             // Alt+F
      {{0x1B, 0x01, false, false, kNone}, true},            // Escape, though it sends a character
      {{0x74, 0x3F, false, false, kNone}, true},            // F5
      {{0x25, 0x4B, true, false, kNone}, true},             // ArrowLeft
      {{0x25, 0x4B, true, false, kShift}, true},            // Shift+ArrowLeft
      {{0x08, 0x0E, false, false, kNone}, false},           // Backspace types a character
      {{0x09, 0x0F, false, false, kNone}, false},           // Tab
      {{0x0D, 0x1C, false, false, kNone}, false},           // Enter
      {{0x10, 0x2A, false, false, kShift}, false},          // Shift alone, never
      {{0x10, 0x2A, false, false, kShift | kCtrl}, false},  // ... even with Ctrl held
      {{0x11, 0x1D, false, false, kCtrl}, true},            // Ctrl itself: Ctrl is held
      {{0x14, 0x3A, false, false, kNone}, true},            // Caps Lock types nothing
  };
  for (const Accelerator& c : cases) {
    SCOPED_TRACE(c.key.virtual_key);
    SCOPED_TRACE(c.key.modifiers);
    EXPECT_EQ(is_accelerator_key(c.key), c.accelerator);
  }
}

TEST(BrowserKeys, ReloadAndZoomKeys) {
  struct Command {
    WindowsKey key;
    BrowserCommand command;
  };
  const std::vector<Command> cases = {
      {{0x74, 0x3F, false, false, kNone}, BrowserCommand::reload},                  // F5
      {{0x74, 0x3F, false, false, kShift}, BrowserCommand::reload_ignoring_cache},  // Shift+F5
      {{0x74, 0x3F, false, false, kCtrl}, BrowserCommand::reload_ignoring_cache},   // Ctrl+F5
      {{0x74, 0x3F, false, false, kAlt}, BrowserCommand::none},                     // Alt+F5
      {{0x52, 0x13, false, false, kCtrl}, BrowserCommand::reload},                  // Ctrl+R
      {{0x52, 0x13, false, false, kCtrl | kShift}, BrowserCommand::reload_ignoring_cache},
      {{0x52, 0x13, false, false, kNone}, BrowserCommand::none},              // r
      {{0x52, 0x13, false, false, kCtrl | kAlt}, BrowserCommand::none},       // AltGr+R
      {{0xBB, 0x0D, false, false, kCtrl}, BrowserCommand::zoom_in},           // Ctrl+=
      {{0xBB, 0x0D, false, false, kCtrl | kShift}, BrowserCommand::zoom_in},  // Ctrl++
      {{0x6B, 0x4E, false, false, kCtrl}, BrowserCommand::zoom_in},           // keypad +
      {{0xBB, 0x0D, false, false, kNone}, BrowserCommand::none},              // =
      {{0xBD, 0x0C, false, false, kCtrl}, BrowserCommand::zoom_out},          // Ctrl+-
      {{0x6D, 0x4A, false, false, kCtrl}, BrowserCommand::zoom_out},          // keypad -
      {{0x30, 0x0B, false, false, kCtrl}, BrowserCommand::zoom_reset},        // Ctrl+0
      {{0x60, 0x52, false, false, kCtrl}, BrowserCommand::zoom_reset},        // keypad 0
      {{0x31, 0x02, false, false, kCtrl}, BrowserCommand::none},              // Ctrl+1
  };
  for (const Command& c : cases) {
    SCOPED_TRACE(c.key.virtual_key);
    SCOPED_TRACE(c.key.modifiers);
    EXPECT_EQ(browser_command(c.key), c.command);
  }
  EXPECT_TRUE(is_zoom_command(BrowserCommand::zoom_reset));
  EXPECT_FALSE(is_zoom_command(BrowserCommand::reload));
}

TEST(BrowserKeys, ZoomStepsThroughTheBrowsersFactorsAndStopsAtTheEnds) {
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.0, 1), 1.1);
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.1, 1), 1.25);
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.0, -1), 0.9);
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.0, -2), 0.8);
  EXPECT_DOUBLE_EQ(step_zoom_factor(5.0, 1), 5.0);
  EXPECT_DOUBLE_EQ(step_zoom_factor(0.25, -1), 0.25);
  // A factor between steps (set by the program) moves to the next step, not past it.
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.2, 1), 1.25);
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.2, -1), 1.1);
  EXPECT_DOUBLE_EQ(step_zoom_factor(1.05, 1), 1.1);
}

TEST(BrowserKeys, TheGuardScriptNamesExactlyTheCommandKeys) {
  const std::string script = browser_keys_guard_script();
  // F5 alone, Ctrl+R, Ctrl+Shift+= (keyCode * 16 + modifier bits); not R alone nor Ctrl+1.
  for (int code : {0x74 * 16, 0x52 * 16 + kCtrl, 0xBB * 16 + kCtrl + kShift}) {
    EXPECT_NE(script.find(std::to_string(code)), std::string::npos) << code;
  }
  for (int code : {0x52 * 16, 0x31 * 16 + kCtrl, 0x74 * 16 + kAlt}) {
    EXPECT_EQ(script.find("," + std::to_string(code) + ","), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace duvrel::devtools
