// The calls the Windows tests replace, in one place. Every member is null in the program, which
// then makes the call itself; nothing a user can do sets one. A test sets the members it needs
// before the code under test runs (and before that code starts threads) and puts them back after.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "common/result.h"

namespace duvrel {

struct TestHooks {
  // The fail-fast path's call to WerSetFlags.
  HRESULT(WINAPI* set_wer_flags)(DWORD flags) = nullptr;

  // Dialogs: where the task dialog comes from (a hook returning null: there is none), the message
  // box shown without it, and opening a dialog's link.
  using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  TaskDialogFn (*find_task_dialog)() = nullptr;
  int(WINAPI* message_box)(HWND, LPCWSTR, LPCWSTR, UINT) = nullptr;
  void (*open_link)(LPCWSTR url) = nullptr;

  // A window's title bar: a DWM attribute set to a BOOL, and the repaint after a theme change.
  HRESULT (*set_dwm_attribute)(HWND window, DWORD attribute, BOOL value) = nullptr;
  void (*repaint_title_bar)(HWND window) = nullptr;

  // Start-up: the plugins' initialisation, and a window's web view (made without a host).
  Result<Unit> (*initialise_plugins)() = nullptr;
  Result<Unit> (*create_webview)(HWND window) = nullptr;
};

TestHooks& test_hooks();

}  // namespace duvrel
