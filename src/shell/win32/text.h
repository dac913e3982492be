// The Win32 base's texts: UTF-8 (the core's text) <-> UTF-16 (the Win32 API's text), and the
// words for the codes Windows reports failures with.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/result.h"

namespace duvrel::shell {

// Invalid sequences become U+FFFD in both directions.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// A string a Win32 or COM call handed over, which may be null: "" then.
std::string narrow(const wchar_t* utf16);

// The system's message for an OS error code or an HRESULT, without the line break it ends with;
// empty when the system has none.
std::string system_message(DWORD code);

// The system's message for an OS error code without its full stop, then " (os error N)".
std::string os_error_text(DWORD code);

// An HRESULT as eight hexadecimal digits: "0x8007000E".
std::string hresult_code(HRESULT hr);

// The system's message for an HRESULT, or "Unknown error 0x8FFF1234" when it has none.
std::string hresult_text(HRESULT hr);

// Errors that keep the code a Windows call failed with: `context`, then the words for the code
// (hresult_text, os_error_text).
Error hresult_error(std::string context, HRESULT hr);
Error os_error(std::string context, DWORD code);

}  // namespace duvrel::shell
