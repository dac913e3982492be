// What the user sees when no WebView2 runtime is available, or only one older than the program
// needs, and how start-up ends then.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace duvrel::shell::webview2 {

// Where the dialog's link leads: Microsoft's WebView2 download page.
inline constexpr std::wstring_view kRuntimeDownloadUrl =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// The runtime error's own text; the report puts the start-up prefixes in front.
inline constexpr std::string_view kMissingRuntimeError =
    "Could not find the webview runtime, make sure it is installed";

// The missing-runtime task dialog (no owner, modal); returns when the user closes it. Given the
// version of a runtime that is too old, its first line says so.
void show_missing_runtime_dialog(const std::optional<std::wstring>& too_old_version = {});

// Shows the dialog, then ends the process through fatal() with the start-up report.
[[noreturn]] void fail_missing_runtime(const std::optional<std::wstring>& too_old_version = {});

}  // namespace duvrel::shell::webview2
