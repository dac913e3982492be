// The shell's fixed values and the texts it shows, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace duvrel::shell {

// Thread names (fatal reports and the OS thread description).
inline constexpr std::string_view kMainThreadName = "main";
inline constexpr std::string_view kManifestThreadName = "manifest builder";
// The manifest builder's stack reservation: deep enough for the JSON and URL work it does.
inline constexpr std::size_t kManifestThreadStackBytes = 8 * 1024 * 1024;

// Fatal report texts.
inline constexpr std::string_view kThreadCreateFailed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kRunFailed = "error while running Duvrel";
inline constexpr std::string_view kSetupFailed = "Failed to setup app: ";
inline constexpr std::string_view kRuntimeErrorPrefix = "runtime error: ";
// After the "keeps failing" dialog, followed by the last failure.
inline constexpr std::string_view kWebViewKeepsFailing = "the web view keeps failing";
inline constexpr std::string_view kLoopOffMainThread =
    "the event loop must be created on the process's main thread";

// Window classes of the shell: the top-level windows and the loop's hidden message window.
inline constexpr wchar_t kWindowClassName[] = L"DuvrelWindow";
inline constexpr wchar_t kMessageWindowClassName[] = L"DuvrelEventLoop";

// Screen geometry: 96 dots per inch is scale 1.0.
inline constexpr std::uint32_t kBaseDpi = 96;
// Scale factors closer than this are the same scale: no DPI-change resize.
inline constexpr double kScaleEpsilon = std::numeric_limits<double>::epsilon();

// Dark title bars: Windows 10 1809 (build 17763) introduced them as DWM attribute 19; build 18986
// renumbered the attribute to 20, which is what later builds document.
inline constexpr std::uint32_t kDarkTitleBarMinBuild = 17763;
inline constexpr std::uint32_t kImmersiveDarkModeAttributeBuild = 18986;
// DWMWA_USE_IMMERSIVE_DARK_MODE, which mingw-w64's dwmapi.h does not define.
inline constexpr std::uint32_t kImmersiveDarkModeAttribute = 20;
inline constexpr std::uint32_t kImmersiveDarkModeAttributeBefore18986 = 19;

// Where the user's app mode lives (HKEY_CURRENT_USER).
inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// Set only for a fixed WebView2 runtime, which this program does not use.
inline constexpr wchar_t kWebView2BrowserFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

}  // namespace duvrel::shell
