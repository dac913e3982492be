// Helpers for the shell's Windows tests: a child process whose window the test can find and close,
// and a message pump.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace duvrel::test {

inline void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A started program with its standard output and error collected on a thread.
class LaunchedProcess {
 public:
  LaunchedProcess(const std::wstring& exe, const std::wstring& args) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE write_end = nullptr;
    CreatePipe(&read_end_, &write_end, &sa, 0);
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = write_end;
    si.hStdOutput = write_end;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    started_ = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &si, &pi_) != FALSE;
    CloseHandle(write_end);
    reader_ = std::thread([this] {
      char buffer[4096];
      DWORD got = 0;
      while (ReadFile(read_end_, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output_.append(buffer, got);
    });
  }
  ~LaunchedProcess() {
    if (started_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(pi_.hProcess, 1);
    finish();
    if (started_) {
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    CloseHandle(read_end_);
  }
  LaunchedProcess(const LaunchedProcess&) = delete;
  LaunchedProcess& operator=(const LaunchedProcess&) = delete;

  bool started() const { return started_; }

  // The process's top-level window of `class_name`, once it exists (null after the timeout).
  HWND wait_for_window(const wchar_t* class_name, DWORD timeout_ms = 20000) const {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (GetTickCount64() < end) {
      HWND found = nullptr;
      while ((found = FindWindowExW(nullptr, found, class_name, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid == pi_.dwProcessId && IsWindowVisible(found)) return found;
      }
      if (WaitForSingleObject(pi_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // Waits for the end and gives the exit code (STILL_ACTIVE after the timeout).
  DWORD wait_exit(DWORD timeout_ms = 30000) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi_.hProcess, timeout_ms) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi_.hProcess, &code);
    } else {
      TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, INFINITE);
    }
    finish();
    return code;
  }

  const std::string& output() const { return output_; }

 private:
  void finish() {
    if (reader_.joinable()) reader_.join();
  }
  HANDLE read_end_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  std::thread reader_;
  std::string output_;
};

}  // namespace duvrel::test
