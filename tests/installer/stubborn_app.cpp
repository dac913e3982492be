// Stands in for a duvrel.exe that does not close when asked (never shipped): one visible window
// that ignores WM_CLOSE. It ends by itself after two minutes, so a failed test leaves nothing.
#include <windows.h>

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) return 0;
  if (message == WM_TIMER || message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"DuvrelStubbornApp";
  RegisterClassW(&window_class);
  HWND window = CreateWindowW(L"DuvrelStubbornApp", L"Duvrel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 320, 200, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, 120000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
