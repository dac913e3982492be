#include "shell/win32/theme.h"

#include <dwmapi.h>

#include "shell/shell_constants.h"
#include "shell/win32/system_symbol.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {
namespace {

// GetVersionExW reports 6.2 (build 9200) to programs whose manifest lists no supported OS, and
// this program's manifest deliberately lists none; the kernel's own call is not shimmed.
std::uint32_t kernel_build_number() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const auto rtl_get_version = system_symbol<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (rtl_get_version == nullptr || rtl_get_version(&info) != 0) return 0;
  return info.dwBuildNumber;
}

std::optional<std::uint32_t> read_apps_use_light_theme() {
  unique_hkey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_QUERY_VALUE, key.put()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0, value = 0, size = sizeof value;
  if (RegQueryValueExW(key.get(), kAppsUseLightThemeValue, nullptr, &type,
                       reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

// The system's app dark-mode preference: uxtheme's ShouldAppsUseDarkMode, exported only by
// ordinal 132 from build 17763 (1809) on and never documented. Looked up only on those builds, and
// treated as absent where it is missing (Wine 8 has none).
std::optional<bool> read_system_prefers_dark_apps(std::uint32_t os_build) {
  if (!os_supports_dark_title_bar(os_build)) return std::nullopt;
  using ShouldAppsUseDarkModeFn = bool(WINAPI*)();
  static const auto should_use_dark =
      system_symbol<ShouldAppsUseDarkModeFn>(L"uxtheme.dll", MAKEINTRESOURCEA(132));
  if (should_use_dark == nullptr) return std::nullopt;
  return should_use_dark();
}

bool high_contrast_on() {
  HIGHCONTRASTW info{};
  info.cbSize = sizeof info;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof info, &info, 0) &&
         (info.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

ThemeSignals read_theme_signals() {
  ThemeSignals s;
  s.os_build = kernel_build_number();
  s.apps_use_light_theme = read_apps_use_light_theme();
  if (!s.apps_use_light_theme)
    s.system_prefers_dark_apps = read_system_prefers_dark_apps(s.os_build);
  s.high_contrast = high_contrast_on();
  return s;
}

DwmBoolAttributeSetter default_dwm_setter() {
  return [](HWND window, DWORD attribute, BOOL value) {
    return DwmSetWindowAttribute(window, attribute, &value, sizeof value);
  };
}

bool apply_title_bar_theme(HWND window, Theme theme, std::uint32_t os_build,
                           const DwmBoolAttributeSetter& set_attribute) {
  if (!os_supports_dark_title_bar(os_build) || !set_attribute) return false;
  // A failure leaves the bar as it was; the theme is cosmetic, so it is not an error.
  return SUCCEEDED(
      set_attribute(window, dark_mode_attribute(os_build), theme == Theme::dark ? TRUE : FALSE));
}

TitleBarRepainter default_title_bar_repainter() {
  return [](HWND window) {
    // Deactivate and reactivate the caption as it is: DefWindowProc redraws the non-client area
    // for each, and the window ends in the activation state it had.
    const bool active = GetActiveWindow() == window;
    SendMessageW(window, WM_NCACTIVATE, active ? FALSE : TRUE, 0);
    SendMessageW(window, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
  };
}

}  // namespace duvrel::shell
