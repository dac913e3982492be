// UTF-8 (the core's text) <-> UTF-16 (the Win32 API's text).
#pragma once

#include <string>
#include <string_view>

namespace duvrel::shell {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for an OS error code, followed by " (os error N)".
std::string os_error_text(unsigned long code);

}  // namespace duvrel::shell
