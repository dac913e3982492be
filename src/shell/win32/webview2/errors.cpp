#include "shell/win32/webview2/errors.h"

#include <string>
#include <string_view>

#include "shell/win32/text.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr std::string_view kCreateFailedPrefix = "failed to create webview: ";
constexpr std::string_view kWebView2ErrorPrefix = "WebView2 error: ";

}  // namespace

Error webview2_error(HRESULT hr, std::string_view call) {
  Error error =
      hresult_error(std::string(kCreateFailedPrefix) + std::string(kWebView2ErrorPrefix), hr);
  if (error.code) error.code->call = call;
  return error;
}

Error windows_error(DWORD code) { return os_error("", code); }

}  // namespace duvrel::shell::webview2
