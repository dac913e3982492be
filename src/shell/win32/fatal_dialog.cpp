#include "shell/win32/fatal_dialog.h"

#include <commctrl.h>

#include <atomic>
#include <string>

#include "common/fatal.h"
#include "shell/shell_constants.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2/task_dialog.h"

namespace duvrel::shell {
namespace {

std::atomic<HWND> g_owner{nullptr};

constexpr wchar_t kInstruction[] = L"Duvrel has to close";
constexpr std::string_view kNoSummary = "Duvrel could not go on.";
constexpr wchar_t kDetailsLabel[] = L"Details";

}  // namespace

void install_fatal_dialog() noexcept { set_fatal_presenter(&show_fatal_dialog); }

void set_fatal_dialog_owner(HWND owner) noexcept { g_owner.store(owner); }

bool desktop_visible() noexcept {
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr) return false;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return false;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void show_fatal_dialog(std::string_view summary, std::string_view report) noexcept {
  if (!desktop_visible()) return;
  HWND owner = g_owner.load();
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  const std::wstring words = widen(summary.empty() ? kNoSummary : summary);
  const std::wstring technical = widen(report);
  TASKDIALOGCONFIG config =
      webview2::owned_dialog(owner, kDialogTitle, TD_ERROR_ICON, words.c_str());
  config.dwFlags |= TDF_EXPANDED_BY_DEFAULT | TDF_SIZE_TO_CONTENT;
  config.pszMainInstruction = kInstruction;
  config.pszExpandedInformation = technical.c_str();
  config.pszExpandedControlText = kDetailsLabel;
  config.pszCollapsedControlText = kDetailsLabel;
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  webview2::show_dialog(config, words + L"\n\n" + technical,
                        MB_OK | MB_ICONERROR | (owner == nullptr ? MB_SYSTEMMODAL : 0));
}

}  // namespace duvrel::shell
