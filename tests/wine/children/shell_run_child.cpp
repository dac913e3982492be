// The program's start-up with one step swapped through test_hooks(), or broken from outside, so
// the Windows tests can reach paths the program itself only takes when something is broken:
//   plugins      plugin initialisation fails            -> "error while running Duvrel: ..."
//   window       the window cannot be created (a class of its name, registered first, refuses
//                it)                                    -> "Failed to setup app: runtime error:
//                ..."
//   webview      the web view cannot be made            -> "Failed to setup app: ..."
//   loop-thread  the event loop is made off the main thread -> fatal
//   run          the program as it is, with a web view step that succeeds without a runtime; it
//                ends when its window is closed
#include <windows.h>

#include <string>
#include <thread>

#include "common/test_hooks.h"
#include "shell/shell_constants.h"
#include "shell/win32/app.h"
#include "shell/win32/event_loop.h"

namespace {

LRESULT CALLBACK refusing_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) return FALSE;
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  using namespace duvrel;
  const std::wstring mode = command_line;
  TestHooks& hooks = test_hooks();
  // Without a WebView2 runtime under Wine the real host would stop at its dialog.
  hooks.create_webview = [](HWND) -> Result<Unit> { return Unit{}; };
  if (mode.rfind(L"plugins", 0) == 0) {
    hooks.initialise_plugins = []() -> Result<Unit> {
      return make_error("plugin path failed to initialise: forced by the test");
    };
  } else if (mode.rfind(L"window", 0) == 0) {
    // The shell leaves a class of its window's name as it finds it.
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = refusing_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = shell::kWindowClassName;
    RegisterClassExW(&wc);
  } else if (mode.rfind(L"webview", 0) == 0) {
    hooks.create_webview = [](HWND) -> Result<Unit> {
      return make_error("WebView2 error: forced by the test");
    };
  } else if (mode.rfind(L"loop-thread", 0) == 0) {
    std::thread([] { (void)shell::EventLoop::create(); }).join();
    return 3;  // not reached: creating the loop there is fatal
  }
  shell::run();
}
