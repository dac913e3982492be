// Keys as Windows reports them, in the terms of the browser's input protocol
// (Input.dispatchKeyEvent): the DOM `key` and `code`, the virtual key code pages read as keyCode,
// modifiers, location. Portable: the Windows side passes the message's fields in and says what the
// keyboard layout types for the key.
#pragma once

#include <string>
#include <string_view>

#include "devtools/json.h"

namespace duvrel::devtools {

// Modifier bits as the input protocol counts them.
inline constexpr int kModifierAlt = 1;
inline constexpr int kModifierCtrl = 2;
inline constexpr int kModifierMeta = 4;
inline constexpr int kModifierShift = 8;

// One key message's key (WM_KEYDOWN, WM_KEYUP and their WM_SYS* forms).
struct WindowsKey {
  unsigned virtual_key = 0;  // wParam: VK_*; the generic VK_SHIFT, VK_CONTROL, VK_MENU
  unsigned scan_code = 0;    // lParam bits 16-23 (set 1); 0 when the sender gave none
  bool extended = false;     // lParam bit 24: the E0-prefixed key (right Ctrl, arrows, ...)
  bool auto_repeat = false;  // lParam bit 30 on a key down: the key was down already
  int modifiers = 0;         // kModifier* bits held as the message was made
  // What the keyboard layout types for the key with Shift and Caps Lock as they are and Ctrl and
  // Alt left out (UTF-8); empty when it types nothing or is not known. Printable keys take their
  // `key` from it; without it, a US layout is assumed.
  std::string layout_text;
  bool dead = false;  // the layout's dead key (an accent waiting for the next key)
};

// UI Events' KeyboardEvent.location.
enum class KeyLocation { standard = 0, left = 1, right = 2, numpad = 3 };

struct KeyFields {
  std::string key;   // "a", "A", "!", "Enter", "ArrowLeft", "Unidentified", ...
  std::string code;  // "KeyA", "Digit1", "NumpadEnter", ...; "" when the key is not known
  int windows_virtual_key_code = 0;
  int modifiers = 0;
  bool auto_repeat = false;
  KeyLocation location = KeyLocation::standard;
  bool is_keypad = false;
  // Whether the key types a character (Backspace, Tab, Enter and Escape count, as each sends a
  // character message); arrows, function keys and modifiers do not.
  bool types_character = false;
};

KeyFields key_fields(const WindowsKey& key);

// The DOM code of a physical key: its set-1 scan code and the E0 flag; "" when unknown.
std::string_view dom_code(unsigned scan_code, bool extended);

// Whether WebView2 counts the key as an accelerator, raised to the program before the page sees
// it: Ctrl or Alt held, Escape, or a key that types no character; never Shift.
bool is_accelerator_key(const WindowsKey& key);

enum class KeyEventType { raw_key_down, key_up, character };

// Input.dispatchKeyEvent's parameters. A key down is always a raw key down (no text): its
// character comes as a character event of its own, as Windows sends it, so it is typed once.
// `text` is the character event's text; `system` marks the WM_SYS* forms (Alt held).
Json key_event_params(KeyEventType type, const KeyFields& fields, std::string_view text = {},
                      bool system = false);

}  // namespace duvrel::devtools
