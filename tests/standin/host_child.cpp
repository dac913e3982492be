// A small program that does what the Win32 shell does around the web view host: detects the
// runtime, creates one window, creates its web view and runs the loop until the window closes.
// Lets the host be tested under Wine with the stand-in runtime without the rest of the shell.
// An argument, if given, replaces the window's start address.
#include <windows.h>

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

  manifest::Manifest app;
  app.identifier = std::string(manifest::kIdentifier);
  const std::string address = argc > 1 ? argv[1] : std::string(manifest::kServiceStartAddress);
  Result<net::Url> url = net::Url::parse(address);
  if (!url) fatal("bad start address: " + address);
  app.windows.push_back(manifest::main_window_entry(std::move(*url)));

  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DuvrelHostChild";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"host child", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                              480, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);

  if (Result<Unit> created = shell::create_window_webview(hwnd, app.windows[0], app, "key");
      !created) {
    fatal("Failed to setup app: " + created.error().message);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
