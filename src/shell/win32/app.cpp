#include "shell/win32/app.h"

#include <windows.h>

#include <optional>
#include <string>

#include "assets/asset_table.h"
#include "common/fatal.h"
#include "common/invoke_key.h"
#include "manifest/manifest.h"
#include "shell/win32/thread_description.h"

namespace duvrel::shell {
namespace {

constexpr SIZE_T kManifestStackBytes = 8 * 1024 * 1024;

std::string windows_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n != 0 && buffer != nullptr) {
    int len = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<size_t>(len));
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), text.data(), len, nullptr, nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  if (buffer != nullptr) LocalFree(buffer);
  return text + " (os error " + std::to_string(code) + ")";
}

struct ManifestJob {
  std::optional<manifest::Manifest> result;
};

DWORD WINAPI build_manifest_thread(void* param) {
  set_current_thread_name("manifest builder");
  auto* job = static_cast<ManifestJob*>(param);
  job->result.emplace(manifest::build_manifest(assets::AssetTable{}));
  return 0;
}

// The manifest is built on a thread with an 8 MiB stack; the caller waits for it.
manifest::Manifest build_manifest_on_big_stack() {
  ManifestJob job;
  HANDLE thread = CreateThread(nullptr, kManifestStackBytes, build_manifest_thread, &job,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    fatal("unable to create thread with 8MiB stack: " + windows_error_text(GetLastError()));
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return std::move(*job.result);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int run() {
  set_current_thread_name("main");
  set_thread_description(L"main");
  const std::string invoke_key = make_invoke_key();
  manifest::Manifest app_manifest = build_manifest_on_big_stack();

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof(wc)};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"DuvrelWindow";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW, wc.lpszClassName,
                              L"Duvrel", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, CW_USEDEFAULT,
                              CW_USEDEFAULT, 1280, 820, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) fatal("Failed to setup app: runtime error: " + windows_error_text(GetLastError()));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ExitProcess(0);
}

}  // namespace duvrel::shell
