// Sends the program's main window a message as the system would: `dpi N` (WM_DPICHANGED for N dpi,
// as when the window moves to a monitor of that scale) or `close` (WM_CLOSE). Exit status 0 once
// it was delivered.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "shell/shell_constants.h"

int wmain(int argc, wchar_t** argv) {
  HWND window = FindWindowW(duvrel::shell::kWindowClassName, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "window_message: no program window\n");
    return 1;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"close") == 0) {
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  const UINT dpi = argc == 3 && std::wcscmp(argv[1], L"dpi") == 0 ? _wtoi(argv[2]) : 0;
  if (dpi == 0) {
    std::fprintf(stderr, "usage: window_message dpi N | close\n");
    return 2;
  }
  // The suggested rectangle: where the window is. Its pointer is not carried across processes
  // (Wine, like Windows, passes WM_DPICHANGED's as it is), so it is written into the program's
  // memory and the program's address is sent.
  RECT suggested{};
  GetWindowRect(window, &suggested);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  void* remote = process != nullptr ? VirtualAllocEx(process, nullptr, sizeof suggested,
                                                     MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)
                                    : nullptr;
  if (remote == nullptr ||
      !WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
    std::fprintf(stderr, "window_message: cannot write into the program (error %lu)\n",
                 GetLastError());
    return 1;
  }
  DWORD_PTR ignored = 0;
  const bool delivered =
      SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                          reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 10000, &ignored) != 0;
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return delivered ? 0 : 1;
}
