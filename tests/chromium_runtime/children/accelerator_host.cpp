// A bare WebView2 host for what the runtime offers hosts and the program does not use: it handles
// AcceleratorKeyPressed (F5 handled, so it never reloads; Ctrl+R with the browser's command
// switched off for that key, so it reaches the page) and moves the focus with MoveFocus' next and
// previous reasons when the page posts "next" or "previous". Each event it gets is a line on
// standard output.
//   accelerator_host URL
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/loader.h"

namespace {

using duvrel::shell::webview2::make_handler;
using Microsoft::WRL::ComPtr;

ComPtr<ICoreWebView2Controller> controller;
ComPtr<ICoreWebView2> webview;

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (msg == WM_SIZE && controller) {
    RECT client{};
    GetClientRect(hwnd, &client);
    controller->put_Bounds(client);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

HRESULT on_key(ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
  args->get_KeyEventKind(&kind);
  args->get_VirtualKey(&key);
  args->get_PhysicalKeyStatus(&status);
  char line[96];
  std::snprintf(line, sizeof line, "accelerator key=%u kind=%d scan=%u released=%d", key,
                static_cast<int>(kind), status.ScanCode, status.IsKeyReleased ? 1 : 0);
  say(line);
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) return S_OK;
  if (key == VK_F5) args->put_Handled(TRUE);
  ComPtr<ICoreWebView2AcceleratorKeyPressedEventArgs2> args2;
  if (key == 'R' && SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&args2)))) {
    args2->put_IsBrowserAcceleratorKeyEnabled(FALSE);
  }
  return S_OK;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring url = argv[1];
  OleInitialize(nullptr);
  auto loader = duvrel::shell::webview2::load_loader();
  if (!loader) return 3;
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DuvrelAcceleratorHost";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Accelerator host", WS_OVERLAPPEDWINDOW, 100,
                                100, 900, 600, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);

  auto on_controller = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [window, url](HRESULT hr, ICoreWebView2Controller* created) {
        if (FAILED(hr) || created == nullptr) {
          PostQuitMessage(4);
          return S_OK;
        }
        controller = created;
        controller->get_CoreWebView2(&webview);
        RECT client{};
        GetClientRect(window, &client);
        controller->put_Bounds(client);
        EventRegistrationToken token{};
        controller->add_AcceleratorKeyPressed(
            make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(on_key).Get(), &token);
        controller->add_GotFocus(
            make_handler<ICoreWebView2FocusChangedEventHandler>([](ICoreWebView2Controller*,
                                                                   IUnknown*) {
              say("got focus");
              return S_OK;
            }).Get(),
            &token);
        webview->add_WebMessageReceived(
            make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                  duvrel::shell::unique_cotaskmem<wchar_t> text;
                  if (SUCCEEDED(args->TryGetWebMessageAsString(text.put())) && text) {
                    const std::wstring message = text.get();
                    if (message == L"next")
                      controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);
                    if (message == L"previous")
                      controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS);
                  }
                  return S_OK;
                })
                .Get(),
            &token);
        controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        webview->Navigate(url.c_str());
        return S_OK;
      });
  auto on_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [window, on_controller](HRESULT hr, ICoreWebView2Environment* environment) {
        if (FAILED(hr) || environment == nullptr) {
          PostQuitMessage(5);
          return S_OK;
        }
        environment->CreateCoreWebView2Controller(window, on_controller.Get());
        return S_OK;
      });
  if (FAILED(loader->create_environment_with_options(nullptr, nullptr, nullptr,
                                                     on_environment.Get()))) {
    return 6;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (controller) controller->Close();
  controller.Reset();
  webview.Reset();
  return static_cast<int>(msg.wParam);
}
