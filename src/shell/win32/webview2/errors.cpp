#include "shell/win32/webview2/errors.h"

#include <cstdio>
#include <string_view>

#include "shell/win32/webview2/wide_text.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr std::string_view kCreateFailedPrefix = "failed to create webview: ";
constexpr std::string_view kWebView2ErrorPrefix = "WebView2 error: ";

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n != 0 && buffer != nullptr) text = to_utf8(std::wstring_view(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::string hresult_message(HRESULT hr) {
  std::string text = system_message(static_cast<DWORD>(hr));
  if (text.empty()) {
    char fallback[40];
    std::snprintf(fallback, sizeof fallback, "Unknown error 0x%08lX",
                  static_cast<unsigned long>(static_cast<DWORD>(hr)));
    text = fallback;
  }
  return text;
}

Error webview2_error(HRESULT hr) {
  return make_error(std::string(kCreateFailedPrefix) + std::string(kWebView2ErrorPrefix) +
                    hresult_message(hr));
}

Error windows_error(DWORD code) {
  std::string text = system_message(code);
  if (text.empty()) text = "Unknown error";
  return make_error(text + " (os error " + std::to_string(code) + ")");
}

}  // namespace duvrel::shell::webview2
