// The test stand-in for the WebView2 runtime: a WebView2Loader.dll of our own that implements,
// through Microsoft's WebView2 SDK header, the objects the host talks to, writes a JSON-lines
// record of every call it receives, and replays a scenario of page events into the host. Tests
// only; the package target refuses to ship it.
//
// Its settings come from environment variables that only the stand-in reads:
//   DUVREL_STANDIN_RECORD            file the record is appended to (no record when unset)
//   DUVREL_STANDIN_SCENARIO          scenario file replayed after the first navigation
//   DUVREL_STANDIN_FAIL_ENVIRONMENT  environment creation fails with this HRESULT (hex; "1" means
//                                    E_FAIL); a "sync:" prefix returns it from the export itself
//                                    instead of through the completion handler
//   DUVREL_STANDIN_HOLD_ENVIRONMENT  environment creation never completes (any value)
//   DUVREL_STANDIN_DELAY_ENVIRONMENT environment creation completes after this many milliseconds
//   DUVREL_STANDIN_FAIL_CONTROLLER   controller creation completes with this HRESULT
//   DUVREL_STANDIN_FAIL_VERSION      the version query fails with this HRESULT (no runtime)
//   DUVREL_STANDIN_VERSION           the runtime version reported [kDefaultBrowserVersion]
//   DUVREL_STANDIN_FIRST_NAVIGATION_FAILS  the first navigation never completes successfully
//   DUVREL_STANDIN_FIRST_VERSIONS    environment, controller, web view and settings answer only
//                                    the first version of their interfaces (any value)
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/win32/text.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/webview2_sdk.h"

namespace duvrel::standin {

using namespace duvrel::shell::webview2;  // NOLINT: the stand-in shares the host's COM helpers
using Json = nlohmann::json;

// --- configuration (the environment variables above) ---------------------------------------

// Newer than the version the program targets, so a plain run is not "too old".
inline constexpr wchar_t kDefaultBrowserVersion[] = L"146.0.3856.49";

struct Config {
  std::optional<std::wstring> record_path;
  std::optional<std::wstring> scenario_path;
  std::optional<HRESULT> fail_environment;
  bool fail_environment_sync = false;
  bool hold_environment = false;
  UINT delay_environment_ms = 0;
  std::optional<HRESULT> fail_controller;
  std::optional<HRESULT> fail_version;
  std::wstring browser_version = kDefaultBrowserVersion;
  bool first_navigation_fails = false;
  bool first_versions_only = false;
};
const Config& config();
// One of this process's environment variables, if it is set.
std::optional<std::wstring> environment_variable(const wchar_t* name);
// How many of the next CreateWebResourceResponse calls fail (a replay step sets it). UI thread.
int& create_response_failures();

// --- the record ---------------------------------------------------------------------------------

// Appends one line: `entry` with "seq" (1, 2, ...) added, plus "off_thread": true when the call
// did not come from the thread the environment was created on.
void record(Json entry);
// A call received: {"call": "<Interface>.<method>", ...fields}.
void record_call(std::string_view call, Json fields = Json::object());
// While one exists on a thread, calls are not recorded: the stand-in reading the host's objects
// (or its own) for the record is not a call the host made.
class QuietRecord {
 public:
  QuietRecord();
  ~QuietRecord();
  QuietRecord(const QuietRecord&) = delete;
  QuietRecord& operator=(const QuietRecord&) = delete;
};
// A slot the stand-in does not implement was called; answers E_NOTIMPL.
HRESULT not_implemented(const char* interface_name, const char* method);

// --- strings ------------------------------------------------------------------------------------

using shell::narrow;  // UTF-16 -> UTF-8; a null string -> ""
using shell::widen;
Json json_string_or_null(LPCWSTR text);
// A CoTaskMemAlloc copy, as WebView2 hands out strings.
LPWSTR co_string(std::wstring_view text);
// Fills an out-string parameter.
HRESULT out_string(LPWSTR* out, std::wstring_view text);

// --- the host's thread --------------------------------------------------------------------------

// Runs work later on the thread that created the environment, through that thread's messages,
// the way WebView2 calls its completion handlers and events.
void post(std::function<void()> task);
void post_after(UINT milliseconds, std::function<void()> task);
// Set up on the first environment creation; the thread it ran on is the UI thread.
void start_dispatcher();
bool on_ui_thread();

}  // namespace duvrel::standin
