// A small program that does what the Win32 shell does around the web view host: detects the
// runtime, creates one window, creates its web view and runs the loop until the window closes.
// Lets the host be tested under Wine with the stand-in runtime without the rest of the shell.
// An argument, if given, replaces the window's start address.
#include <windows.h>

#include <memory>
#include <string>

#include "common/fatal.h"
#include "manifest/constants.h"
#include "manifest/manifest.h"
#include "shell/win32/webview_host.h"

namespace {

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace duvrel;
  set_current_thread_name("main");
  shell::detect_webview_runtime();

  manifest::Manifest app_manifest;
  app_manifest.identifier = std::string(manifest::kIdentifier);
  const std::string address = argc > 1 ? argv[1] : std::string(manifest::kServiceStartAddress);
  Result<net::Url> url = net::Url::parse(address);
  if (!url) fatal("bad start address: " + address);
  app_manifest.windows.push_back(manifest::main_window_entry(std::move(*url)));
  const std::unique_ptr<shell::StartupAssembly> app =
      shell::StartupAssembly::make(std::move(app_manifest));
  if (Result<Unit> ready = app->initialise_plugins(); !ready) fatal(ready.error().message);

  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DuvrelHostChild";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"host child", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                              480, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);

  auto webview = shell::create_window_webview(hwnd, app->manifest.windows[0], *app);
  if (!webview) fatal("Failed to setup app: " + webview.error().message);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Let go only now, as the program does: the web view has ended with its window.
  webview.value().reset();
  return 0;
}
