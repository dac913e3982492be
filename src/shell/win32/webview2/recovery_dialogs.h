// The two questions recovery asks: the page is not responding (Wait / Reload), and the web view
// keeps failing (the report, then the program ends). Both are task dialogs owned by the
// application window, so it stays put and disabled while one is open.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace duvrel::shell::webview2 {

enum class HangAnswer { wait, reload };

// Shows the not-responding dialog and returns the answer. `shown` gets the dialog window when it
// is up (null again when it has gone): close_hang_dialog on it ends it as a wait.
HangAnswer ask_about_hang(HWND owner, const std::wstring& title,
                          const std::function<void(HWND)>& shown);
void close_hang_dialog(HWND dialog);

// The "keeps failing" dialog with `report` as its text; returns when the user closes it.
void show_keeps_failing(HWND owner, const std::string& report);

}  // namespace duvrel::shell::webview2
