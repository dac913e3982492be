#include "webview2_runtime/chromium/keyboard_input.h"

#include <imm.h>

#include "shell/win32/text.h"

namespace duvrel::chromium_runtime {
namespace {

// The view's timer that ends a run of WM_IME_CHARs: no further one came within its time.
constexpr UINT_PTR kImeTimer = 0x494D45;  // "IME"
constexpr UINT kImeRunEndsAfterMs = 30;
// ToUnicode's flag for "leave the keyboard state alone" (no dead key is used up by asking).
constexpr UINT kKeepKeyboardState = 0x4;

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

int modifiers_now() {
  int modifiers = 0;
  if (held(VK_MENU)) modifiers |= devtools::kModifierAlt;
  if (held(VK_CONTROL)) modifiers |= devtools::kModifierCtrl;
  if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= devtools::kModifierMeta;
  if (held(VK_SHIFT)) modifiers |= devtools::kModifierShift;
  return modifiers;
}

}  // namespace

devtools::WindowsKey windows_key(WPARAM wp, LPARAM lp) {
  devtools::WindowsKey key;
  key.virtual_key = static_cast<unsigned>(wp & 0xFF);
  key.scan_code = static_cast<unsigned>((lp >> 16) & 0xFF);
  key.extended = ((lp >> 24) & 1) != 0;
  key.auto_repeat = ((lp >> 30) & 1) != 0;
  key.modifiers = modifiers_now();
  // What the layout types for the key without Ctrl and Alt (Ctrl+A is still "a").
  BYTE state[256]{};
  if (GetKeyboardState(state)) {
    for (int k : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU}) state[k] = 0;
    wchar_t typed[8]{};
    const int n = ToUnicode(key.virtual_key, key.scan_code, state, typed, 8, kKeepKeyboardState);
    if (n < 0) {
      key.dead = true;
    } else if (n > 0 && typed[0] >= 0x20 && typed[0] != 0x7F) {
      key.layout_text = shell::narrow(std::wstring_view(typed, static_cast<size_t>(n)));
    }
  }
  return key;
}

bool KeyboardInput::handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_GETDLGCODE:
      // Every key is the page's, Tab and Enter included, even inside a dialog.
      *result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
      return true;
    case WM_SETFOCUS:
      if (sinks_.focus) sinks_.focus(true);
      return true;
    case WM_KILLFOCUS:
      flush_ime();
      if (sinks_.focus) sinks_.focus(false);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      on_key(hwnd, true, msg == WM_SYSKEYDOWN, wp, lp);
      // Alt+F4 goes on to the system, which closes the window; other system keys stop here (the
      // default handling would enter the window menu's keyboard mode).
      return !(msg == WM_SYSKEYDOWN && wp == VK_F4 && !drop_characters_);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      on_key(hwnd, false, msg == WM_SYSKEYUP, wp, lp);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      on_character(wp, lp, msg == WM_SYSCHAR);
      return true;
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return true;  // the accent comes with the next character
    case WM_IME_COMPOSITION:
      // Without a result the default handling goes on (the IME's own composition window).
      return (lp & GCS_RESULTSTR) != 0 && on_ime_result(hwnd);
    case WM_IME_CHAR:
      on_ime_char(hwnd, wp);
      return true;  // not on to DefWindowProc, which would make a WM_CHAR of it as well
    case WM_IME_ENDCOMPOSITION:
      flush_ime();
      return false;
    case WM_TIMER:
      if (wp != kImeTimer) return false;
      KillTimer(hwnd, kImeTimer);
      flush_ime();
      return true;
    default:
      return false;
  }
}

void KeyboardInput::on_key(HWND hwnd, bool down, bool system, WPARAM wp, LPARAM lp) {
  (void)hwnd;
  flush_ime();
  if (down) high_surrogate_ = 0;
  KeyStroke stroke;
  stroke.down = down;
  stroke.system = system;
  stroke.key = windows_key(wp, lp);
  stroke.key.auto_repeat = down && stroke.key.auto_repeat;  // a release has bit 30 set always
  stroke.lparam = lp;
  const bool taken = sinks_.key && sinks_.key(stroke);
  if (down) drop_characters_ = taken;
}

void KeyboardInput::on_character(WPARAM wp, LPARAM lp, bool system) {
  if (drop_characters_) return;
  const auto unit = static_cast<wchar_t>(wp);
  std::wstring text;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;  // the second half follows in the next WM_CHAR
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high_surrogate_ == 0) return;  // half a character is none
    text = {high_surrogate_, unit};
  } else {
    text = {unit};
  }
  high_surrogate_ = 0;
  if (!sinks_.character) return;
  devtools::WindowsKey key;
  key.virtual_key = static_cast<unsigned>(wp);
  key.scan_code = static_cast<unsigned>((lp >> 16) & 0xFF);
  key.extended = ((lp >> 24) & 1) != 0;
  key.auto_repeat = ((lp >> 30) & 1) != 0;
  key.modifiers = modifiers_now();
  sinks_.character(shell::narrow(text), key, system);
}

bool KeyboardInput::on_ime_result(HWND hwnd) {
  HIMC context = ImmGetContext(hwnd);
  if (context == nullptr) return false;
  std::wstring text;
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(hwnd, context);
  // A result the context does not hold goes on to the default handling, whose WM_IME_CHARs
  // carry it.
  if (text.empty()) return false;
  flush_ime();
  if (sinks_.insert_text) sinks_.insert_text(shell::narrow(text));
  return true;
}

void KeyboardInput::on_ime_char(HWND hwnd, WPARAM wp) {
  ime_text_.push_back(static_cast<wchar_t>(wp));
  // An IME sends a result's characters one after another: each one moves the end of the run.
  if (SetTimer(hwnd, kImeTimer, kImeRunEndsAfterMs, nullptr) == 0) flush_ime();
}

void KeyboardInput::flush_ime() {
  if (ime_text_.empty()) return;
  const std::string text = shell::narrow(ime_text_);
  ime_text_.clear();
  if (sinks_.insert_text) sinks_.insert_text(text);
}

}  // namespace duvrel::chromium_runtime
