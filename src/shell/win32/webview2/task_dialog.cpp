#include "shell/win32/webview2/task_dialog.h"

#include <objbase.h>

#include "common/test_hooks.h"
#include "shell/win32/system_library.h"
#include "shell/win32/system_symbol.h"

namespace duvrel::shell::webview2 {
namespace {

// TaskDialogIndirect exists only in common controls version 6, which the executable's manifest
// binds; looked up at run time so a missing version 6 cannot stop the program from loading.
TestHooks::TaskDialogFn find_task_dialog() {
  if (test_hooks().find_task_dialog != nullptr) return test_hooks().find_task_dialog();
  HMODULE comctl = load_system_library(L"comctl32.dll", {"TaskDialogIndirect"});
  if (comctl == nullptr) return nullptr;
  return system_symbol<TestHooks::TaskDialogFn>(comctl, "TaskDialogIndirect");
}

}  // namespace

TASKDIALOGCONFIG owned_dialog(HWND owner, PCWSTR title, PCWSTR icon, PCWSTR content) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title;
  config.pszMainIcon = icon;
  config.pszContent = content;
  return config;
}

DialogAnswer show_dialog(const TASKDIALOGCONFIG& config, const std::wstring& fallback_text,
                         UINT fallback_type) {
  if (TestHooks::TaskDialogFn task_dialog = find_task_dialog()) {
    int button = 0;
    if (SUCCEEDED(task_dialog(&config, &button, nullptr, nullptr))) return {button, false};
  }
  const auto message_box =
      test_hooks().message_box != nullptr ? test_hooks().message_box : MessageBoxW;
  return {
      message_box(config.hwndParent, fallback_text.c_str(), config.pszWindowTitle, fallback_type),
      true};
}

void open_link(LPCWSTR url) {
  if (test_hooks().open_link != nullptr) return test_hooks().open_link(url);
  if (ShellExecuteFn shell_execute = shell_execute_function()) {
    // The shell may hand the address to an extension that needs COM, and the dialog comes before
    // the web view enters the thread's apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    shell_execute(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) CoUninitialize();
  }
}

}  // namespace duvrel::shell::webview2
