// The keyboard side of the web view's child window: key, character, IME and focus messages turned
// into what the runtime sends the browser. A key down goes out as itself; the character Windows
// makes of it (WM_CHAR) follows as a character of its own, so text is typed once. Committed IME
// text goes out whole as one insertion:
//   - WM_IME_COMPOSITION with a result string: the string, read from the window's input context
//     (Imm32) and not passed on, so no WM_IME_CHAR follows it;
//   - WM_IME_CHAR (an IME that sends characters, or a result the context would not give, as
//     under Wine without an IME): the characters are collected and go out as one text when the
//     run ends: the composition ends, a key or focus change comes, or 30 ms pass without another.
//
// UI thread only, like the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "webview2_runtime/keys/key_event.h"

namespace duvrel::chromium_runtime {

struct KeyStroke {
  bool down = true;     // WM_KEYDOWN / WM_SYSKEYDOWN; else the key's release
  bool system = false;  // the WM_SYS* form (Alt held, or F10)
  devtools::WindowsKey key;
  LPARAM lparam = 0;  // the message's, for the program's accelerator event
};

struct KeyboardSinks {
  // A key down or up. True: it was taken (by the program or the browser's own command), so the
  // character Windows makes of a taken key down is dropped too.
  std::function<bool(const KeyStroke&)> key;
  // A character (UTF-8) made by the key before it; `system` for WM_SYSCHAR.
  std::function<void(const std::string& text, const devtools::WindowsKey& key, bool system)>
      character;
  // Committed IME text (UTF-8).
  std::function<void(const std::string& text)> insert_text;
  std::function<void(bool focused)> focus;
};

class KeyboardInput {
 public:
  explicit KeyboardInput(KeyboardSinks sinks) : sinks_(std::move(sinks)) {}

  // For the window procedure: true when the message was handled, with its result in `*result`.
  bool handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

 private:
  void on_key(HWND hwnd, bool down, bool system, WPARAM wp, LPARAM lp);
  void on_character(WPARAM wp, LPARAM lp, bool system);
  void on_ime_char(HWND hwnd, WPARAM wp);
  bool on_ime_result(HWND hwnd);
  void flush_ime();

  KeyboardSinks sinks_;
  bool drop_characters_ = false;  // the key down that makes them was taken
  wchar_t high_surrogate_ = 0;    // the first half of a character that needs two WM_CHARs
  std::wstring ime_text_;         // WM_IME_CHAR characters not yet sent
};

// What the keyboard state says about a key message right now (modifiers, the layout's text), for
// the message being handled.
devtools::WindowsKey windows_key(WPARAM wp, LPARAM lp);

}  // namespace duvrel::chromium_runtime
