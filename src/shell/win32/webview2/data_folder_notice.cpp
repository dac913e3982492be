#include "shell/win32/webview2/data_folder_notice.h"

#include <commctrl.h>

#include <atomic>
#include <string>

#include "shell/shell_constants.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2/task_dialog.h"
#include "shell/win32/webview2/webview_host.h"

namespace duvrel::shell::webview2 {
namespace {

// Once per start, whatever web view (or recreation of one) met the fallback.
std::atomic<bool> g_told{false};

}  // namespace

void show_data_folder_notice(HWND owner, const DataFolderChoice& choice) {
  const std::wstring text = widen(fallback_notice(choice));
  TASKDIALOGCONFIG config = owned_dialog(owner, kDialogTitle, TD_WARNING_ICON, text.c_str());
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  show_dialog(config, text, MB_OK | MB_ICONWARNING);
}

void WebViewHost::notify_data_folder_fallback(const DataFolderChoice& choice) {
  if (g_told.exchange(true)) return;
  // After the web view is made and shown: a dialog's loop must not run inside the creation.
  post([this, choice] { show_data_folder_notice(parent_, choice); });
}

}  // namespace duvrel::shell::webview2
