// A WebView2 host of its own (Microsoft's header, the loader found by name, none of the program's
// code) that checks what a runtime does against what WebView2 documents. Every check is one line,
// "ok: ..." or "FAIL: ...", on standard output; the status is the number of failures.
//   conformance_host ORIGIN first    everything, and a sign-in (cookie and local storage) kept
//   conformance_host ORIGIN second   the sign-in is still there (a run after "first", same folder)
//   conformance_host ORIGIN hold     makes a web view and keeps it 20 s (for a second process)
//   conformance_host ORIGIN create   only creates the environment and says its HRESULT
// ORIGIN serves the pages in conformance/site.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "conformance.h"

namespace conformance {

int failures = 0;
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}
std::wstring take(LPWSTR text) {
  std::wstring out = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return out;
}

// Runs the window's messages until `done` or `seconds` have passed.
bool pump_until(const std::function<bool()>& done, double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  MSG msg;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}
void pump_for(double seconds) {
  pump_until([] { return false; }, seconds);
}

Host host;

HRESULT create_environment(const wchar_t* folder) {
  HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
  if (loader == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  using Create =
      HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
  const auto create = reinterpret_cast<Create>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (create == nullptr) return E_NOINTERFACE;
  HRESULT outcome = E_PENDING;
  HRESULT hr = create(nullptr, folder, nullptr,
                      handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                          [&](HRESULT result, ICoreWebView2Environment* environment) {
                            outcome = result;
                            host.environment = environment;
                            return S_OK;
                          }));
  if (FAILED(hr)) return hr;
  if (!pump_until([&] { return outcome != E_PENDING; }, 90))
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  return outcome;
}

HRESULT create_webview(HWND window) {
  HRESULT outcome = E_PENDING;
  host.environment->CreateCoreWebView2Controller(
      window, handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                  [&](HRESULT result, ICoreWebView2Controller* controller) {
                    outcome = result;
                    host.controller = controller;
                    return S_OK;
                  }));
  if (!pump_until([&] { return outcome != E_PENDING; }, 60))
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
  if (FAILED(outcome)) return outcome;
  host.controller->get_CoreWebView2(&host.webview);
  RECT bounds{};
  GetClientRect(window, &bounds);
  host.controller->put_Bounds(bounds);
  ICoreWebView2* w = host.webview.Get();
  EventRegistrationToken token{};
  w->add_NavigationStarting(
      handler<ICoreWebView2NavigationStartingEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            LPWSTR uri = nullptr;
            args->get_Uri(&uri);
            UINT64 id = 0;
            args->get_NavigationId(&id);
            host.events.push_back("starting " + std::to_string(id) + " " + narrow(take(uri)));
            if (host.on_starting) host.on_starting(args);
            return S_OK;
          }),
      &token);
  w->add_ContentLoading(handler<ICoreWebView2ContentLoadingEventHandler>(
                            [](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
                              UINT64 id = 0;
                              args->get_NavigationId(&id);
                              host.events.push_back("loading " + std::to_string(id));
                              return S_OK;
                            }),
                        &token);
  w->add_NavigationCompleted(
      handler<ICoreWebView2NavigationCompletedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            UINT64 id = 0;
            BOOL success = FALSE;
            COREWEBVIEW2_WEB_ERROR_STATUS status{};
            args->get_NavigationId(&id);
            args->get_IsSuccess(&success);
            args->get_WebErrorStatus(&status);
            host.events.push_back("completed " + std::to_string(id) + " " +
                                  (success ? "ok" : "failed " + std::to_string(status)));
            return S_OK;
          }),
      &token);
  w->add_DocumentTitleChanged(
      handler<ICoreWebView2DocumentTitleChangedEventHandler>([](ICoreWebView2* sender, IUnknown*) {
        LPWSTR title = nullptr;
        sender->get_DocumentTitle(&title);
        host.events.push_back("title " + narrow(take(title)));
        return S_OK;
      }),
      &token);
  w->add_WebMessageReceived(handler<ICoreWebView2WebMessageReceivedEventHandler>(
                                [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                  LPWSTR json = nullptr;
                                  args->get_WebMessageAsJson(&json);
                                  host.messages.push_back(take(json));
                                  return S_OK;
                                }),
                            &token);
  w->add_PermissionRequested(
      handler<ICoreWebView2PermissionRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
            if (host.on_permission) host.on_permission(args);
            return S_OK;
          }),
      &token);
  return S_OK;
}

bool completed_since(size_t from) {
  for (size_t i = from; i < host.events.size(); ++i) {
    if (host.events[i].rfind("completed ", 0) == 0) return true;
  }
  return false;
}
// Navigates and waits for NavigationCompleted; the events it raised.
std::vector<std::string> navigate(const std::wstring& uri) {
  const size_t from = host.events.size();
  host.webview->Navigate(uri.c_str());
  pump_until([&] { return completed_since(from); }, 30);
  return {host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end()};
}
std::vector<std::string> navigate_to_string(const std::wstring& html, HRESULT* hr) {
  const size_t from = host.events.size();
  const HRESULT result = host.webview->NavigateToString(html.c_str());
  if (hr != nullptr) *hr = result;
  if (SUCCEEDED(result)) pump_until([&] { return completed_since(from); }, 30);
  return {host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end()};
}

// ExecuteScript's answer: "hr json", or "none" when no answer came.
std::string execute(const std::wstring& script) {
  std::string answer;
  bool done = false;
  host.webview->ExecuteScript(
      script.c_str(),
      handler<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT hr, LPCWSTR json) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(hr));
        answer = std::string(code) + " " + narrow(json != nullptr ? json : L"");
        done = true;
        return S_OK;
      }));
  if (!pump_until([&] { return done; }, 20)) return "none";
  return answer;
}
std::string result_of(const std::wstring& script) {
  const std::string answer = execute(script);
  return answer.rfind("00000000 ", 0) == 0 ? answer.substr(9) : "error " + answer;
}
// Waits until the page's `expression` is true (it is polled).
bool page_until(const std::wstring& expression, double seconds) {
  return pump_until([&] { return result_of(L"!!(" + expression + L")") == "true"; }, seconds);
}

std::wstring add_script(const std::wstring& source, std::function<void(const std::wstring&)> then) {
  std::wstring id;
  bool done = false;
  host.webview->AddScriptToExecuteOnDocumentCreated(
      source.c_str(), handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                          [&id, &done, then](HRESULT, LPCWSTR answer) {
                            id = answer != nullptr ? answer : L"";
                            done = true;
                            if (then) then(id);
                            return S_OK;
                          }));
  pump_until([&] { return done; }, 10);
  return id;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : " | ") + line;
  return out;
}

}  // namespace conformance

using namespace conformance;

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: conformance_host ORIGIN first|second|hold|create\n");
    return 2;
  }
  const std::wstring origin = argv[1];
  const std::wstring mode = argv[2];
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"conformance_host";
  RegisterClassW(&wc);
  HWND window =
      CreateWindowExW(0, wc.lpszClassName, L"conformance", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      800, 600, nullptr, nullptr, wc.hInstance, nullptr);
  const HRESULT created = create_environment(nullptr);
  if (mode == L"create") {
    std::printf("environment %08lx\n", static_cast<unsigned long>(created));
    return 0;
  }
  check(SUCCEEDED(created), "the environment is created (" + std::to_string(created) + ")");
  if (FAILED(created)) return failures;
  const HRESULT made = create_webview(window);
  check(SUCCEEDED(made), "the web view is created (" + std::to_string(made) + ")");
  if (FAILED(made)) return failures;
  if (mode == L"hold") {
    std::printf("holding\n");
    std::fflush(stdout);
    pump_for(20);
  } else if (mode == L"second") {
    check_still_signed_in(origin);
  } else {
    run_all(origin);
  }
  check_close();
  return failures;
}
