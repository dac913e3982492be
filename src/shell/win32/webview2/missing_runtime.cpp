#include "shell/win32/webview2/missing_runtime.h"

#include <string>

#include "common/fatal.h"
#include "shell/shell_constants.h"
#include "shell/webview_constants.h"
#include "shell/win32/webview2/task_dialog.h"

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

// When IT's variable names the runtime's folder, the loader looks only there: the dialog says
// so, with the folder, so that IT can see why.
std::wstring browser_folder_line() {
  const DWORD size = GetEnvironmentVariableW(kWebView2BrowserFolderVariable, nullptr, 0);
  if (size <= 1) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetEnvironmentVariableW(kWebView2BrowserFolderVariable, folder.data(), size));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  const bool exists =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return L"The " + std::wstring(kWebView2BrowserFolderVariable) + L" variable names the folder " +
         folder +
         (exists ? L", which holds no usable WebView2 Runtime." : L", which does not exist.") +
         L"\n\n";
}

std::wstring content(bool with_link, const std::optional<std::wstring>& too_old_version) {
  std::wstring link(kRuntimeDownloadUrl);
  if (with_link) link = L"<a href=\"" + link + L"\">" + link + L"</a>";
  return first_line(too_old_version) + L"\n\n" + browser_folder_line() +
         std::wstring(kDownloadLine) + link + L"\n\n" + std::wstring(kOtherAccountLine);
}

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED && lparam != 0) {
    open_link(reinterpret_cast<LPCWSTR>(lparam));
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog(const std::optional<std::wstring>& too_old_version) {
  const std::wstring text = content(true, too_old_version);
  // Before any window: on the screen.
  TASKDIALOGCONFIG config = owned_dialog(nullptr, kTitle, TD_ERROR_ICON, text.c_str());
  config.dwFlags |= TDF_ENABLE_HYPERLINKS;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pfCallback = on_dialog_event;
  // Without the task dialog the user still learns why the program ends, with the address as text.
  show_dialog(config, content(false, too_old_version), MB_OK | MB_ICONERROR);
}

void fail_missing_runtime(const std::optional<std::wstring>& too_old_version) {
  show_missing_runtime_dialog(too_old_version);
  // That dialog was the person's; the report goes only to standard error.
  set_fatal_presenter(nullptr);
  // As start-up reports a failed web view: "Failed to setup app: " + "runtime error: " + text.
  fatal(std::string(kSetupFailed) + std::string(kRuntimeErrorPrefix) +
        std::string(kMissingRuntimeError));
}

}  // namespace duvrel::shell::webview2
