#include "shell/win32/webview2/recovery_dialogs.h"

#include <commctrl.h>

#include <algorithm>

#include "shell/win32/text.h"
#include "shell/win32/webview2/task_dialog.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr int kWaitButton = 100;
constexpr int kReloadButton = 101;
constexpr wchar_t kHangInstruction[] = L"The page is not responding.";
constexpr wchar_t kHangContent[] = L"You can wait for it to respond, or reload it.";
constexpr wchar_t kWaitText[] = L"Wait";
constexpr wchar_t kReloadText[] = L"Reload";
// Without the task dialog: Yes reloads, No waits.
constexpr wchar_t kHangFallback[] =
    L"The page is not responding.\n\nReload it? (No waits for it to respond.)";
constexpr wchar_t kErrorTitle[] = L"Error";

// The dialog in the middle of its owner, kept on the owner's screen: every time, whatever the
// system's own placement made of it.
void centre_on_owner(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  RECT outer{}, own{};
  if (owner == nullptr || !GetWindowRect(owner, &outer) || !GetWindowRect(dialog, &own)) return;
  const LONG width = own.right - own.left, height = own.bottom - own.top;
  LONG left = outer.left + (outer.right - outer.left - width) / 2;
  LONG top = outer.top + (outer.bottom - outer.top - height) / 2;
  MONITORINFO monitor{sizeof monitor};
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
  }
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HRESULT CALLBACK on_hang_event(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  const auto& shown = *reinterpret_cast<const std::function<void(HWND)>*>(data);
  if (notification == TDN_CREATED) {
    centre_on_owner(dialog);
    // The question does not hold the window: its close box still closes the program (which
    // takes the question with it), as a student whose page hangs may well want.
    if (HWND owner = GetWindow(dialog, GW_OWNER)) EnableWindow(owner, TRUE);
    shown(dialog);
  }
  if (notification == TDN_DESTROYED) shown(nullptr);
  return S_OK;
}

}  // namespace

HangAnswer ask_about_hang(HWND owner, const std::wstring& title,
                          const std::function<void(HWND)>& shown) {
  const TASKDIALOG_BUTTON buttons[] = {{kWaitButton, kWaitText}, {kReloadButton, kReloadText}};
  // Cancelling (Esc, the close box, or the page answering again) is waiting.
  TASKDIALOGCONFIG config = owned_dialog(owner, title.c_str(), TD_WARNING_ICON, kHangContent);
  config.pszMainInstruction = kHangInstruction;
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = kWaitButton;
  config.pfCallback = on_hang_event;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);
  const DialogAnswer answer = show_dialog(config, kHangFallback, MB_YESNO | MB_ICONWARNING);
  const int reload = answer.message_box ? IDYES : kReloadButton;
  return answer.button == reload ? HangAnswer::reload : HangAnswer::wait;
}

void close_hang_dialog(HWND dialog) {
  if (dialog != nullptr) PostMessageW(dialog, TDM_CLICK_BUTTON, IDCANCEL, 0);
}

void show_keeps_failing(HWND owner, const std::string& report) {
  const std::wstring text = widen(report);
  TASKDIALOGCONFIG config = owned_dialog(owner, kErrorTitle, TD_ERROR_ICON, text.c_str());
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  show_dialog(config, text, MB_OK | MB_ICONERROR);
}

}  // namespace duvrel::shell::webview2
