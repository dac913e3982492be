#include "shell/win32/webview2/message_pump.h"

#include <windows.h>

#include "shell/win32/webview2/errors.h"

namespace duvrel::shell::webview2 {

Result<Unit> pump_messages_until(const std::function<bool()>& done, bool* quit_seen) {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return windows_error(GetLastError());
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      if (quit_seen != nullptr) *quit_seen = true;
      return webview2_error(E_ABORT);
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return Unit{};
}

}  // namespace duvrel::shell::webview2
