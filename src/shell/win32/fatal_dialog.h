// The fatal report for a person who has no standard error (a program started from the Start
// menu or Explorer): an error dialog titled "Duvrel", owned by the main window when there is
// one, with what failed in words and then the technical report for IT (Ctrl+C copies the
// dialog's text). No dialog where no one could see it (a service's session).
#pragma once

#include <windows.h>

#include <string_view>

namespace duvrel::shell {

// Makes the dialog the fatal path's presenter.
void install_fatal_dialog() noexcept;
// The window that owns the dialog from now on (null: none).
void set_fatal_dialog_owner(HWND owner) noexcept;

// Whether the process's window station shows on a screen (false in a service's session, where
// a dialog would wait for ever).
bool desktop_visible() noexcept;

// The dialog itself, as the fatal path shows it.
void show_fatal_dialog(std::string_view summary, std::string_view report) noexcept;

}  // namespace duvrel::shell
