#include "shell/win32/text.h"

#include <cstdio>
#include <utility>

#include "shell/win32/unique_handle.h"

namespace duvrel::shell {
namespace {

void trim_end(std::string& text, std::string_view characters) {
  while (!text.empty() && characters.find(text.back()) != std::string_view::npos) text.pop_back();
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string narrow(const wchar_t* utf16) {
  return utf16 == nullptr ? std::string() : narrow(std::wstring_view(utf16));
}

std::string system_message(DWORD code) {
  unique_hlocal buffer;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
  const auto* chars = static_cast<const wchar_t*>(buffer.get());
  std::string text = n != 0 && chars != nullptr ? narrow(std::wstring_view(chars, n)) : "";
  trim_end(text, "\r\n ");
  return text;
}

std::string os_error_text(DWORD code) {
  std::string text = system_message(code);
  trim_end(text, "\r\n .");
  if (!text.empty()) text += ' ';
  return text + "(os error " + std::to_string(code) + ")";
}

std::string hresult_code(HRESULT hr) {
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "0x%08lX",
                              static_cast<unsigned long>(static_cast<DWORD>(hr)));
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string hresult_text(HRESULT hr) {
  std::string text = system_message(static_cast<DWORD>(hr));
  return text.empty() ? "Unknown error " + hresult_code(hr) : text;
}

Error hresult_error(std::string context, HRESULT hr) {
  return Error{std::move(context) + hresult_text(hr),
               SystemCode{SystemCode::Kind::hresult, static_cast<std::uint32_t>(hr)}};
}

Error os_error(std::string context, DWORD code) {
  return Error{std::move(context) + os_error_text(code),
               SystemCode{SystemCode::Kind::os_error, static_cast<std::uint32_t>(code)}};
}

}  // namespace duvrel::shell
