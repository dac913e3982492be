// What the conformance host's checks share: the host's objects and the helpers that drive them
// through the window's messages.
#pragma once

#include <windows.h>

#include <WebView2.h>
// mingw-w64's __uuidof for each interface, generated from the same header at configure time.
#include <webview2_glue.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

#include "handlers.h"

namespace conformance {

using Microsoft::WRL::ComPtr;

struct Host {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
  std::vector<std::string> events;     // navigation events and titles, in order
  std::vector<std::wstring> messages;  // WebMessageAsJson of each message received
  std::function<void(ICoreWebView2PermissionRequestedEventArgs*)> on_permission;
  std::function<void(ICoreWebView2NavigationStartingEventArgs*)> on_starting;
};
extern Host host;
extern int failures;

void check(bool ok, const std::string& what);
std::string narrow(const std::wstring& text);
std::wstring widen(const std::string& text);
std::wstring take(LPWSTR text);  // and CoTaskMemFree it
bool pump_until(const std::function<bool()>& done, double seconds);
void pump_for(double seconds);
// Navigate / NavigateToString, waiting for NavigationCompleted: the events raised meanwhile.
std::vector<std::string> navigate(const std::wstring& uri);
std::vector<std::string> navigate_to_string(const std::wstring& html, HRESULT* hr = nullptr);
// ExecuteScript's JSON when it succeeded, else "error HRESULT JSON" (or "error none").
std::string result_of(const std::wstring& script);
bool page_until(const std::wstring& expression, double seconds);
// AddScriptToExecuteOnDocumentCreated, waiting for its id; `then` runs inside the handler.
std::wstring add_script(const std::wstring& source,
                        std::function<void(const std::wstring&)> then = {});
std::string joined(const std::vector<std::string>& lines);

// The checks (checks.cpp).
void run_all(const std::wstring& origin);
void check_still_signed_in(const std::wstring& origin);
void check_close();

}  // namespace conformance
