#include "webview2_runtime/keys/key_event.h"

#include <array>
#include <iterator>

#include "webview2_runtime/keys/virtual_keys.h"

namespace duvrel::devtools {
namespace {

// Set-1 scan codes to DOM codes (UI Events KeyboardEvent code values). A scan code with the E0
// flag is another key: the second column.
struct ScanCode {
  unsigned scan;
  std::string_view plain;
  std::string_view extended;
};
constexpr ScanCode kScanCodes[] = {
    {0x01, "Escape", ""},
    {0x02, "Digit1", ""},
    {0x03, "Digit2", ""},
    {0x04, "Digit3", ""},
    {0x05, "Digit4", ""},
    {0x06, "Digit5", ""},
    {0x07, "Digit6", ""},
    {0x08, "Digit7", ""},
    {0x09, "Digit8", ""},
    {0x0A, "Digit9", ""},
    {0x0B, "Digit0", ""},
    {0x0C, "Minus", ""},
    {0x0D, "Equal", ""},
    {0x0E, "Backspace", ""},
    {0x0F, "Tab", ""},
    {0x10, "KeyQ", "MediaTrackPrevious"},
    {0x11, "KeyW", ""},
    {0x12, "KeyE", ""},
    {0x13, "KeyR", ""},
    {0x14, "KeyT", ""},
    {0x15, "KeyY", ""},
    {0x16, "KeyU", ""},
    {0x17, "KeyI", ""},
    {0x18, "KeyO", ""},
    {0x19, "KeyP", "MediaTrackNext"},
    {0x1A, "BracketLeft", ""},
    {0x1B, "BracketRight", ""},
    {0x1C, "Enter", "NumpadEnter"},
    {0x1D, "ControlLeft", "ControlRight"},
    {0x1E, "KeyA", ""},
    {0x1F, "KeyS", ""},
    {0x20, "KeyD", "AudioVolumeMute"},
    {0x21, "KeyF", ""},
    {0x22, "KeyG", "MediaPlayPause"},
    {0x23, "KeyH", ""},
    {0x24, "KeyJ", "MediaStop"},
    {0x25, "KeyK", ""},
    {0x26, "KeyL", ""},
    {0x27, "Semicolon", ""},
    {0x28, "Quote", ""},
    {0x29, "Backquote", ""},
    {0x2A, "ShiftLeft", ""},
    {0x2B, "Backslash", ""},
    {0x2C, "KeyZ", ""},
    {0x2D, "KeyX", ""},
    {0x2E, "KeyC", "AudioVolumeDown"},
    {0x2F, "KeyV", ""},
    {0x30, "KeyB", "AudioVolumeUp"},
    {0x31, "KeyN", ""},
    {0x32, "KeyM", "BrowserHome"},
    {0x33, "Comma", ""},
    {0x34, "Period", ""},
    {0x35, "Slash", "NumpadDivide"},
    {0x36, "ShiftRight", ""},
    {0x37, "NumpadMultiply", "PrintScreen"},
    {0x38, "AltLeft", "AltRight"},
    {0x39, "Space", ""},
    {0x3A, "CapsLock", ""},
    {0x3B, "F1", ""},
    {0x3C, "F2", ""},
    {0x3D, "F3", ""},
    {0x3E, "F4", ""},
    {0x3F, "F5", ""},
    {0x40, "F6", ""},
    {0x41, "F7", ""},
    {0x42, "F8", ""},
    {0x43, "F9", ""},
    {0x44, "F10", ""},
    // Num Lock comes with the E0 flag; the plain 0x45 is Pause (whose make code is E1 1D 45).
    {0x45, "Pause", "NumLock"},
    {0x46, "ScrollLock", "Pause"},
    {0x47, "Numpad7", "Home"},
    {0x48, "Numpad8", "ArrowUp"},
    {0x49, "Numpad9", "PageUp"},
    {0x4A, "NumpadSubtract", ""},
    {0x4B, "Numpad4", "ArrowLeft"},
    {0x4C, "Numpad5", ""},
    {0x4D, "Numpad6", "ArrowRight"},
    {0x4E, "NumpadAdd", ""},
    {0x4F, "Numpad1", "End"},
    {0x50, "Numpad2", "ArrowDown"},
    {0x51, "Numpad3", "PageDown"},
    {0x52, "Numpad0", "Insert"},
    {0x53, "NumpadDecimal", "Delete"},
    {0x56, "IntlBackslash", ""},
    {0x57, "F11", ""},
    {0x58, "F12", ""},
    {0x5B, "", "MetaLeft"},
    {0x5C, "", "MetaRight"},
    {0x5D, "", "ContextMenu"},
    {0x64, "F13", ""},
    {0x65, "F14", ""},
    {0x66, "F15", ""},
    {0x67, "F16", ""},
    {0x68, "F17", ""},
    {0x69, "F18", ""},
    {0x6A, "F19", ""},
    {0x6B, "F20", ""},
    {0x6C, "F21", ""},
    {0x6D, "F22", ""},
    {0x6E, "F23", ""},
    {0x76, "F24", ""},
};

// Keys whose `key` is a name rather than what they type, with the code of the key a sender that
// gave no scan code most likely meant, and whether the key sends a character message.
struct NamedKey {
  unsigned vk;
  std::string_view key;
  std::string_view code;
  bool types_character;
};
constexpr NamedKey kNamedKeys[] = {
    {vk::kBack, "Backspace", "Backspace", true},
    {vk::kTab, "Tab", "Tab", true},
    {vk::kClear, "Clear", "Numpad5", false},
    {vk::kReturn, "Enter", "Enter", true},
    {vk::kShift, "Shift", "ShiftLeft", false},
    {vk::kControl, "Control", "ControlLeft", false},
    {vk::kMenu, "Alt", "AltLeft", false},
    {vk::kPause, "Pause", "Pause", false},
    {vk::kCapital, "CapsLock", "CapsLock", false},
    {vk::kKana, "KanaMode", "KanaMode", false},
    {vk::kKanji, "KanjiMode", "", false},
    {vk::kEscape, "Escape", "Escape", true},
    {vk::kConvert, "Convert", "Convert", false},
    {vk::kNonConvert, "NonConvert", "NonConvert", false},
    {vk::kPrior, "PageUp", "PageUp", false},
    {vk::kNext, "PageDown", "PageDown", false},
    {vk::kEnd, "End", "End", false},
    {vk::kHome, "Home", "Home", false},
    {vk::kLeft, "ArrowLeft", "ArrowLeft", false},
    {vk::kUp, "ArrowUp", "ArrowUp", false},
    {vk::kRight, "ArrowRight", "ArrowRight", false},
    {vk::kDown, "ArrowDown", "ArrowDown", false},
    {vk::kSelect, "Select", "", false},
    {vk::kPrint, "Print", "", false},
    {vk::kExecute, "Execute", "", false},
    {vk::kSnapshot, "PrintScreen", "PrintScreen", false},
    {vk::kInsert, "Insert", "Insert", false},
    {vk::kDelete, "Delete", "Delete", false},
    {vk::kHelp, "Help", "Help", false},
    {vk::kLeftWin, "Meta", "MetaLeft", false},
    {vk::kRightWin, "Meta", "MetaRight", false},
    {vk::kApps, "ContextMenu", "ContextMenu", false},
    {vk::kSleep, "Standby", "Sleep", false},
    {vk::kNumLock, "NumLock", "NumLock", false},
    {vk::kScroll, "ScrollLock", "ScrollLock", false},
    {vk::kLeftShift, "Shift", "ShiftLeft", false},
    {vk::kRightShift, "Shift", "ShiftRight", false},
    {vk::kLeftControl, "Control", "ControlLeft", false},
    {vk::kRightControl, "Control", "ControlRight", false},
    {vk::kLeftMenu, "Alt", "AltLeft", false},
    {vk::kRightMenu, "Alt", "AltRight", false},
    {vk::kBrowserBack, "BrowserBack", "BrowserBack", false},
    {vk::kBrowserBack + 1, "BrowserForward", "BrowserForward", false},
    {vk::kBrowserRefresh, "BrowserRefresh", "BrowserRefresh", false},
    {vk::kBrowserBack + 3, "BrowserStop", "BrowserStop", false},
    {vk::kBrowserBack + 4, "BrowserSearch", "BrowserSearch", false},
    {vk::kBrowserBack + 5, "BrowserFavorites", "BrowserFavorites", false},
    {vk::kBrowserBack + 6, "BrowserHome", "BrowserHome", false},
    {vk::kBrowserBack + 7, "AudioVolumeMute", "AudioVolumeMute", false},
    {vk::kBrowserBack + 8, "AudioVolumeDown", "AudioVolumeDown", false},
    {vk::kBrowserBack + 9, "AudioVolumeUp", "AudioVolumeUp", false},
    {vk::kBrowserBack + 10, "MediaTrackNext", "MediaTrackNext", false},
    {vk::kBrowserBack + 11, "MediaTrackPrevious", "MediaTrackPrevious", false},
    {vk::kBrowserBack + 12, "MediaStop", "MediaStop", false},
    {vk::kMediaPlayPause, "MediaPlayPause", "MediaPlayPause", false},
    {vk::kProcessKey, "Process", "", false},
};

// Printable keys other than letters and digits, as a US layout types them: (vk, code, plain,
// shifted).
struct PrintableKey {
  unsigned vk;
  std::string_view code;
  std::string_view plain;
  std::string_view shifted;
};
constexpr PrintableKey kPrintableKeys[] = {
    {vk::kSpace, "Space", " ", " "},
    {vk::kOem1, "Semicolon", ";", ":"},
    {vk::kOemPlus, "Equal", "=", "+"},
    {vk::kOemComma, "Comma", ",", "<"},
    {vk::kOemMinus, "Minus", "-", "_"},
    {vk::kOemPeriod, "Period", ".", ">"},
    {vk::kOem2, "Slash", "/", "?"},
    {vk::kOem3, "Backquote", "`", "~"},
    {vk::kOem4, "BracketLeft", "[", "{"},
    {vk::kOem5, "Backslash", "\\", "|"},
    {vk::kOem6, "BracketRight", "]", "}"},
    {vk::kOem7, "Quote", "'", "\""},
    {vk::kOem102, "IntlBackslash", "\\", "|"},
    {vk::kMultiply, "NumpadMultiply", "*", "*"},
    {vk::kAdd, "NumpadAdd", "+", "+"},
    {vk::kSeparator, "NumpadComma", ",", ","},
    {vk::kSubtract, "NumpadSubtract", "-", "-"},
    {vk::kDecimal, "NumpadDecimal", ".", "."},
    {vk::kDivide, "NumpadDivide", "/", "/"},
};
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

template <class Table>
auto find_vk(const Table& table, unsigned key) -> decltype(&*std::begin(table)) {
  for (const auto& entry : table) {
    if (entry.vk == key) return &entry;
  }
  return nullptr;
}

KeyLocation location_of(std::string_view code) {
  if (code.starts_with("Numpad")) return KeyLocation::numpad;
  if (code.ends_with("Left") && !code.starts_with("Arrow") && code != "BracketLeft")
    return KeyLocation::left;
  if (code.ends_with("Right") && !code.starts_with("Arrow") && code != "BracketRight")
    return KeyLocation::right;
  return KeyLocation::standard;
}

// What a US layout types for a key, and the code such a key has; for senders that gave no scan
// code and for layouts that were not asked.
struct UsKey {
  std::string text;
  std::string code;
};
UsKey us_key(unsigned key, bool shift) {
  if (key >= vk::kA && key <= vk::kZ) {
    const char letter = static_cast<char>(shift ? key : key - vk::kA + 'a');
    return {std::string(1, letter), std::string("Key") + static_cast<char>(key)};
  }
  if (key >= vk::k0 && key <= vk::k9) {
    const char digit = static_cast<char>(key);
    return {std::string(1, shift ? kShiftedDigits[key - vk::k0] : digit),
            std::string("Digit") + digit};
  }
  if (key >= vk::kNumpad0 && key <= vk::kNumpad9) {
    const char digit = static_cast<char>('0' + (key - vk::kNumpad0));
    return {std::string(1, digit), std::string("Numpad") + digit};
  }
  if (const PrintableKey* p = find_vk(kPrintableKeys, key)) {
    return {std::string(shift ? p->shifted : p->plain), std::string(p->code)};
  }
  if (key >= vk::kF1 && key <= vk::kF24) {
    return {"", "F" + std::to_string(key - vk::kF1 + 1)};
  }
  return {};
}

}  // namespace

std::string_view dom_code(unsigned scan_code, bool extended) {
  for (const ScanCode& entry : kScanCodes) {
    if (entry.scan == scan_code) return extended ? entry.extended : entry.plain;
  }
  return {};
}

KeyFields key_fields(const WindowsKey& key) {
  KeyFields fields;
  fields.windows_virtual_key_code = static_cast<int>(key.virtual_key);
  fields.modifiers = key.modifiers;
  fields.auto_repeat = key.auto_repeat;
  const bool shift = (key.modifiers & kModifierShift) != 0;
  const UsKey us = us_key(key.virtual_key, shift);
  const NamedKey* named = find_vk(kNamedKeys, key.virtual_key);

  fields.code = std::string(dom_code(key.scan_code, key.extended));
  if (fields.code.empty()) fields.code = named != nullptr ? std::string(named->code) : us.code;

  if (named != nullptr) {
    fields.key = std::string(named->key);
    fields.types_character = named->types_character;
  } else if (key.dead) {
    fields.key = "Dead";
    fields.types_character = true;  // with the key after it
  } else if (!key.layout_text.empty()) {
    fields.key = key.layout_text;
    fields.types_character = true;
  } else if (!us.text.empty()) {
    fields.key = us.text;
    fields.types_character = true;
  } else if (key.virtual_key >= vk::kF1 && key.virtual_key <= vk::kF24) {
    fields.key = us.code;  // "F1".."F24"
  } else {
    fields.key = "Unidentified";
  }
  fields.location = location_of(fields.code);
  fields.is_keypad = fields.location == KeyLocation::numpad;
  return fields;
}

bool is_accelerator_key(const WindowsKey& key) {
  switch (key.virtual_key) {
    case vk::kShift:
    case vk::kLeftShift:
    case vk::kRightShift:
      return false;
    case vk::kEscape:
      return true;
    default:
      break;
  }
  if ((key.modifiers & (kModifierCtrl | kModifierAlt)) != 0) return true;
  return !key_fields(key).types_character;
}

Json key_event_params(KeyEventType type, const KeyFields& fields, std::string_view text,
                      bool system) {
  Json params = {{"modifiers", fields.modifiers},
                 {"key", fields.key},
                 {"code", fields.code},
                 {"windowsVirtualKeyCode", fields.windows_virtual_key_code},
                 {"nativeVirtualKeyCode", fields.windows_virtual_key_code},
                 {"autoRepeat", fields.auto_repeat},
                 {"isKeypad", fields.is_keypad},
                 {"isSystemKey", system},
                 {"location", static_cast<int>(fields.location)}};
  switch (type) {
    case KeyEventType::raw_key_down:
      params["type"] = "rawKeyDown";
      break;
    case KeyEventType::key_up:
      params["type"] = "keyUp";
      break;
    case KeyEventType::character:
      params["type"] = "char";
      params["text"] = std::string(text);
      params["unmodifiedText"] = std::string(text);
      break;
  }
  return params;
}

}  // namespace duvrel::devtools
