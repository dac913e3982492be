// The program's dialogs: a task dialog where common controls 6 has one, else a message box with
// the same owner and title.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace duvrel::shell::webview2 {

struct DialogAnswer {
  int button;        // the task dialog's button, or the message box's (IDYES, IDOK ...)
  bool message_box;  // the message box answered: there was no task dialog, or it failed
};

// What the program's dialogs share before their own buttons and texts: owned by `owner` and
// centred on it (on the screen without one), closed by Esc or the close box.
TASKDIALOGCONFIG owned_dialog(HWND owner, PCWSTR title, PCWSTR icon, PCWSTR content);

// Shows `config` as a task dialog and returns when it is closed. Without one, shows
// `fallback_text` in a message box of `fallback_type` owned by config.hwndParent, titled
// config.pszWindowTitle.
DialogAnswer show_dialog(const TASKDIALOGCONFIG& config, const std::wstring& fallback_text,
                         UINT fallback_type);

// Opens `url` in the user's browser (a dialog's link).
void open_link(LPCWSTR url);

}  // namespace duvrel::shell::webview2
