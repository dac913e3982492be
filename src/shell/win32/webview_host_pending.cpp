// Seam until the WebView2 host lands: no runtime detection and no web view.
#include "shell/win32/webview_host.h"

namespace duvrel::shell {

void detect_webview_runtime() {}

Result<Unit> create_window_webview(HWND, const WindowEntry&, const manifest::Manifest&,
                                   const std::string&) {
  return Unit{};
}

}  // namespace duvrel::shell
