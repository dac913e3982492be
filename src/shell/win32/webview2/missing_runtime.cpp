#include "shell/win32/webview2/missing_runtime.h"

#include <objbase.h>

#include <string>

#include "common/fatal.h"
#include "shell/shell_constants.h"
#include "shell/webview_constants.h"
#include "shell/win32/system_library.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr wchar_t kTitle[] = L"Error";
constexpr std::wstring_view kFirstLine = L"Could not find the WebView2 Runtime.";
constexpr std::wstring_view kDownloadLine = L"Make sure it is installed or download it from ";
constexpr std::wstring_view kOtherAccountLine =
    L"You may have it installed on another user account, but it is not available for this one.";

std::wstring first_line(const std::optional<std::wstring>& too_old_version) {
  if (!too_old_version) return std::wstring(kFirstLine);
  return L"The WebView2 Runtime on this computer (" + *too_old_version +
         L") is older than Duvrel needs (" + std::wstring(kTargetBrowserVersion) + L").";
}

std::wstring content(bool with_link, const std::optional<std::wstring>& too_old_version) {
  std::wstring link(kRuntimeDownloadUrl);
  if (with_link) link = L"<a href=\"" + link + L"\">" + link + L"</a>";
  return first_line(too_old_version) + L"\n\n" + std::wstring(kDownloadLine) + link + L"\n\n" +
         std::wstring(kOtherAccountLine);
}

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED && lparam != 0) {
    missing_runtime_ui().open_link(reinterpret_cast<LPCWSTR>(lparam));
  }
  return S_OK;
}

// TaskDialogIndirect exists only in common controls version 6, which the executable's manifest
// binds; looked up at run time so a missing version 6 cannot stop the program from loading.
MissingRuntimeUi::TaskDialogFn find_task_dialog() {
  HMODULE comctl = load_system_library(L"comctl32.dll", {"TaskDialogIndirect"});
  if (comctl == nullptr) return nullptr;
  return system_symbol<MissingRuntimeUi::TaskDialogFn>(comctl, "TaskDialogIndirect");
}

void open_in_browser(LPCWSTR url) {
  if (ShellExecuteFn shell_execute = shell_execute_function()) {
    // The shell may hand the address to an extension that needs COM, and the dialog comes before
    // the web view enters the thread's apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    shell_execute(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) CoUninitialize();
  }
}

}  // namespace

MissingRuntimeUi& missing_runtime_ui() {
  static MissingRuntimeUi ui{find_task_dialog, MessageBoxW, open_in_browser};
  return ui;
}

void show_missing_runtime_dialog(const std::optional<std::wstring>& too_old_version) {
  MissingRuntimeUi& ui = missing_runtime_ui();
  if (MissingRuntimeUi::TaskDialogFn task_dialog = ui.find_task_dialog()) {
    const std::wstring text = content(true, too_old_version);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = nullptr;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = on_dialog_event;
    int button = 0;
    if (SUCCEEDED(task_dialog(&config, &button, nullptr, nullptr))) return;
  }
  // Without version 6 the user still learns why the program ends, with the address as text.
  const std::wstring text = content(false, too_old_version);
  ui.message_box(nullptr, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}

void fail_missing_runtime(const std::optional<std::wstring>& too_old_version) {
  show_missing_runtime_dialog(too_old_version);
  // As start-up reports a failed web view: "Failed to setup app: " + "runtime error: " + text.
  fatal(std::string(kSetupFailed) + std::string(kRuntimeErrorPrefix) +
        std::string(kMissingRuntimeError));
}

}  // namespace duvrel::shell::webview2
