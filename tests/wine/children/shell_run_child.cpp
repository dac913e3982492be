// The program's start-up with one step swapped through StartupSeams, so the Windows tests can
// reach paths the program itself only takes when something is broken:
//   plugins      plugin initialisation fails            -> "error while running Duvrel: ..."
//   window       the window class cannot be registered
//                -> "Failed to setup app: runtime error: ..."
//   webview      the web view cannot be made            -> "Failed to setup app: ..."
//   loop-thread  the event loop is made off the main thread -> fatal
//   run          the program as it is, with a web view step that succeeds without a runtime; it
//                ends when its window is closed
#include <windows.h>

#include <string>
#include <thread>

#include "shell/win32/app.h"
#include "shell/win32/event_loop.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  using namespace duvrel;
  const std::wstring mode = command_line;
  shell::StartupSeams seams;
  // Without a WebView2 runtime under Wine the real host would stop at its dialog.
  seams.create_webview = [](HWND, const shell::WindowEntry&, const manifest::Manifest&,
                            const std::string&) -> Result<Unit> { return Unit{}; };
  if (mode.rfind(L"plugins", 0) == 0) {
    seams.setup_plugins = [](const manifest::Manifest&) -> Result<Unit> {
      return make_error("plugin path failed to initialise: forced by the test");
    };
  } else if (mode.rfind(L"window", 0) == 0) {
    // Class names longer than 255 characters cannot be registered, so creation finds no class.
    seams.adjust_manifest = [](manifest::Manifest& m) {
      m.windows.front().window_classname = std::string(300, 'x');
    };
  } else if (mode.rfind(L"webview", 0) == 0) {
    seams.create_webview = [](HWND, const shell::WindowEntry&, const manifest::Manifest&,
                              const std::string&) -> Result<Unit> {
      return make_error("WebView2 error: forced by the test");
    };
  } else if (mode.rfind(L"loop-thread", 0) == 0) {
    std::thread([] { (void)shell::EventLoop::create(); }).join();
    return 3;  // not reached: creating the loop there is fatal
  }
  shell::run(seams);
}
