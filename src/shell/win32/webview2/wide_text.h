// UTF-8 <-> UTF-16 for the WebView2 boundary, whose strings are all UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::shell::webview2 {

// Invalid sequences become U+FFFD in both directions.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace duvrel::shell::webview2
