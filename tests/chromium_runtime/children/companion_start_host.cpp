// A bare host that starts the Chromium-backed runtime as the program does (the version query,
// then an environment) and checks what the companion's start left behind: the environment is
// created (the companion connected back and its browser started), every handle this process held
// before is still open as the same kind of object, and a window can still be made. One line per
// check on standard output; status 0 when all hold.
//   companion_start_host
#include <windows.h>

#include <winternl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/loader.h"

namespace {

using duvrel::shell::webview2::make_handler;

struct HeldHandle {
  HANDLE value;
  std::wstring type;
};

// The kind of object `handle` names; empty when it names none.
std::wstring object_type(HANDLE handle) {
  alignas(8) unsigned char buffer[512];
  ULONG size = 0;
  if (NtQueryObject(handle, ObjectTypeInformation, buffer, sizeof buffer, &size) != 0) return {};
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
}

// Every handle of this process among the first values (Wine numbers them from 4, in steps of 4).
std::vector<HeldHandle> held_handles() {
  std::vector<HeldHandle> held;
  for (ULONG_PTR value = 4; value < 0x2000; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    std::wstring type = object_type(handle);
    if (!type.empty()) held.push_back({handle, std::move(type)});
  }
  return held;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int wmain() {
  OleInitialize(nullptr);
  auto loader = duvrel::shell::webview2::load_loader();
  if (!loader) {
    say("FAIL: no loader: " + loader.error().message);
    return 1;
  }
  const std::vector<HeldHandle> before = held_handles();
  // The program's first call: the runtime starts the companion here.
  LPWSTR version = nullptr;
  loader->get_available_browser_version_string(nullptr, &version);
  CoTaskMemFree(version);

  HRESULT created = E_PENDING;
  auto on_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [&created](HRESULT hr, ICoreWebView2Environment* environment) {
        created = environment != nullptr ? hr : E_POINTER;
        PostQuitMessage(0);
        return S_OK;
      });
  HRESULT hr =
      loader->create_environment_with_options(nullptr, nullptr, nullptr, on_environment.Get());
  if (FAILED(hr)) created = hr;
  MSG msg;
  while (SUCCEEDED(hr) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  bool all = true;
  char line[160];
  std::snprintf(line, sizeof line, "%s: the environment is created (0x%08lx)",
                SUCCEEDED(created) ? "ok" : "FAIL", static_cast<unsigned long>(created));
  say(line);
  all = all && SUCCEEDED(created);

  int closed = 0;
  for (const HeldHandle& held : before) {
    const std::wstring now = object_type(held.value);
    if (now == held.type) continue;
    ++closed;
    std::snprintf(line, sizeof line, "FAIL: handle %p (%ls) is %ls", held.value, held.type.c_str(),
                  now.empty() ? L"closed" : now.c_str());
    say(line);
  }
  if (closed == 0) {
    std::snprintf(line, sizeof line, "ok: the %zu handles held before are all open", before.size());
    say(line);
  }
  all = all && closed == 0;

  HWND window = CreateWindowExW(0, L"STATIC", L"after the start", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  std::snprintf(line, sizeof line, "%s: a window can be made (error %lu)",
                window != nullptr ? "ok" : "FAIL", window != nullptr ? 0UL : GetLastError());
  say(line);
  all = all && window != nullptr;
  if (window != nullptr) DestroyWindow(window);
  // The companion and its browser end when this process's socket closes.
  return all ? 0 : 1;
}
