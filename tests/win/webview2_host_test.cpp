// The web view host: its pure pieces in process, and the whole creation path in a program that
// runs against the stand-in runtime under Wine.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <atomic>
#include <thread>

#include "../standin/test_support.h"
#include "manifest/constants.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/event_tokens.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/webview_host.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;

std::string system_message(HRESULT hr) {
  char buffer[512] = {};
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(hr), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

TEST(Webview2StartAddress, ExternalAddressesAsTheyAreAndAppPathsOnTheLocalOrigin) {
  struct Case {
    WebViewUrl url;
    bool https;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {ExternalUrl{*net::Url::parse("https://app.example.com/home")}, false,
       "https://app.example.com/home"},
      {AppUrl{"index.html"}, false, "http://duvrel.localhost/index.html"},
      {AppUrl{"/nested/page.html"}, false, "http://duvrel.localhost/nested/page.html"},
      {AppUrl{"index.html"}, true, "https://duvrel.localhost/index.html"},
      // about:blank is the web view's own starting state: no navigation at all.
      {ExternalUrl{*net::Url::parse("about:blank")}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    WindowEntry entry;
    entry.url = c.url;
    entry.use_https_scheme = c.https;
    EXPECT_EQ(start_address(entry), c.expected) << c.expected.value_or("(none)");
  }
}

TEST(Webview2Errors, CarryTheHresultsSystemMessage) {
  EXPECT_EQ(webview2_error(E_ACCESSDENIED).message,
            "failed to create webview: WebView2 error: " + system_message(E_ACCESSDENIED));
  EXPECT_FALSE(system_message(E_ACCESSDENIED).empty());
  // A code the system has no text for still says which code it was.
  EXPECT_EQ(webview2_error(static_cast<HRESULT>(0x8FFF1234)).message,
            "failed to create webview: WebView2 error: Unknown error 0x8FFF1234");
  // The codes stay with the errors up to where they are shown.
  ASSERT_TRUE(webview2_error(E_ACCESSDENIED).code);
  EXPECT_EQ(webview2_error(E_ACCESSDENIED).code->kind, SystemCode::Kind::hresult);
  EXPECT_EQ(webview2_error(E_ACCESSDENIED).code->value, static_cast<std::uint32_t>(E_ACCESSDENIED));
  ASSERT_TRUE(windows_error(ERROR_ACCESS_DENIED).code);
  EXPECT_EQ(windows_error(ERROR_ACCESS_DENIED).code->kind, SystemCode::Kind::os_error);
  EXPECT_EQ(windows_error(ERROR_ACCESS_DENIED).code->value, ERROR_ACCESS_DENIED);
}

// An event source as WebView2's are shaped: add_ hands out a token, remove_ takes it back.
struct FakeHandler {
  ULONG AddRef() { return 2; }
  ULONG Release() { return 1; }
};
struct FakeSource {
  ULONG AddRef() { return 2; }
  ULONG Release() { return 1; }
  HRESULT add_Thing(FakeHandler*, EventRegistrationToken* token) {
    token->value = next_token++;
    calls.push_back("add " + std::to_string(token->value));
    return add_result;
  }
  HRESULT remove_Thing(EventRegistrationToken token) {
    calls.push_back("remove " + std::to_string(token.value));
    return S_OK;
  }
  HRESULT add_result = S_OK;
  std::int64_t next_token = 7;
  std::vector<std::string> calls;
};

TEST(Webview2Events, EachAddIsRemovedWithItsTokenOnceAndAFailedAddNamesItsCall) {
  FakeSource source;
  FakeHandler handler_object;
  const ComPtr<FakeSource> source_ptr(&source);
  const ComPtr<FakeHandler> handler(&handler_object);
  {
    EventTokens events;
    ASSERT_TRUE(events.add_event(source_ptr, &FakeSource::add_Thing, &FakeSource::remove_Thing,
                                 handler, "add_Thing"));
    ASSERT_TRUE(events.add_event(source_ptr, &FakeSource::add_Thing, &FakeSource::remove_Thing,
                                 handler, "add_Thing"));
    source.add_result = E_ACCESSDENIED;
    const Result<Unit> failed = events.add_event(source_ptr, &FakeSource::add_Thing,
                                                 &FakeSource::remove_Thing, handler, "add_Thing");
    ASSERT_FALSE(failed);
    // The text start-up shows stays as it is; the code says which call failed.
    EXPECT_EQ(failed.error().message, webview2_error(E_ACCESSDENIED).message);
    ASSERT_TRUE(failed.error().code);
    EXPECT_EQ(failed.error().code->call, "add_Thing");
    EXPECT_EQ(failed.error().code->value, static_cast<std::uint32_t>(E_ACCESSDENIED));
    events.remove_all();
    EXPECT_TRUE(events.empty());
  }  // the destructor finds nothing more to remove
  EXPECT_EQ(source.calls,
            (std::vector<std::string>{"add 7", "add 8", "add 9", "remove 7", "remove 8"}));
}

// The loader may only come from the executable's folder: a copy in the current directory or on
// PATH must not be picked up.
TEST(Webview2Loader, IgnoresTheCurrentDirectoryAndPath) {
  ASSERT_FALSE(std::filesystem::exists(test::test_exe_folder() / "WebView2Loader.dll"));
  ASSERT_TRUE(std::filesystem::exists(test::standin_dll()));
  const std::wstring standin_folder = test::standin_dll().parent_path().wstring();

  wchar_t old_cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old_cwd);
  std::wstring old_path(32767, L'\0');
  old_path.resize(GetEnvironmentVariableW(L"PATH", old_path.data(), 32767));

  // (Another test may have loaded the stand-in by its full path; nothing new may appear.)
  const HMODULE before = GetModuleHandleW(L"WebView2Loader.dll");
  SetCurrentDirectoryW(standin_folder.c_str());
  SetEnvironmentVariableW(L"PATH", (standin_folder + L";" + old_path).c_str());
  Result<Loader> loader = load_loader();
  SetCurrentDirectoryW(old_cwd);
  SetEnvironmentVariableW(L"PATH", old_path.c_str());

  EXPECT_FALSE(loader.ok());
  EXPECT_EQ(GetModuleHandleW(L"WebView2Loader.dll"), before) << "a loader DLL got loaded";
}

// The programs under test: the shell's part around the web view host alone (a harness), and the
// program itself.
struct Program {
  const char* name;
  std::filesystem::path path;
  const wchar_t* window_title;
};

std::vector<Program> programs() {
  return {{"harness", test::test_exe_folder() / "webview2_host_child.exe", L"host child"},
          {"duvrel", std::filesystem::path(DUVREL_STANDIN_PROGRAM), L"Duvrel"}};
}

class Webview2HostRun : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    folder_.put(GetParam().path);
    folder_.put(test::standin_dll());
    folder_.write("scenario.json", R"({"steps": []})");
  }

  test::RunResult run(std::map<std::wstring, std::wstring> extra = {}) {
    extra[L"DUVREL_STANDIN_RECORD"] = (folder_ / "record.jsonl").wstring();
    extra[L"DUVREL_STANDIN_SCENARIO"] = (folder_ / "scenario.json").wstring();
    return test::run_program(folder_ / GetParam().path.filename().string(), extra);
  }
  std::vector<Json> record() const { return test::read_record(folder_ / "record.jsonl"); }

  test::ScratchFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(Programs, Webview2HostRun, ::testing::ValuesIn(programs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Webview2HostRun, CreatesEnvironmentAndControllerAndNavigatesThenEndsWithTheWindow) {
  const test::RunResult result = run();
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  ASSERT_FALSE(rec.empty());

  // The loader that ran is the one next to the program.
  ASSERT_EQ(rec[0]["event"], "loaded");
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(rec[0]["path"].get<std::string>()),
                                          folder_ / "WebView2Loader.dll"));

  // Runtime check first, then the environment: installed runtime, the application's data folder
  // under the user's local application data, created on a single-threaded apartment.
  const long version = test::index_of(rec, "call", "GetAvailableCoreWebView2BrowserVersionString");
  const long environment = test::index_of(rec, "call", "CreateCoreWebView2EnvironmentWithOptions");
  ASSERT_GE(version, 0);
  ASSERT_GT(environment, version);
  // Nothing enters COM before the window is up: the web view does, when it is created.
  EXPECT_EQ(rec[version]["apartment"], "none");
  const Json& env = rec[environment];
  EXPECT_TRUE(env["browserExecutableFolder"].is_null());
  EXPECT_EQ(env["apartment"], "sta");
  shell::unique_cotaskmem<wchar_t> local;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, local.put())));
  const std::filesystem::path expected_data =
      std::filesystem::path(local.get()) / "com.duvrelstudy.desktop";
  EXPECT_EQ(std::filesystem::path(env["userDataFolder"].get<std::string>()), expected_data);

  // The controller lives in the host's own child window; made with controller options, which
  // the stand-in offers.
  const auto controllers = test::entries_with(
      rec, "call", "ICoreWebView2Environment10.CreateCoreWebView2ControllerWithOptions");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0]["in_private"], false);
  EXPECT_EQ(controllers[0]["parent_is_child"], true);

  // Bounds cover the client area, then the one navigation to the start address.
  const long bounds = test::index_of(rec, "call", "ICoreWebView2Controller.put_Bounds");
  const long navigate = test::index_of(rec, "call", "ICoreWebView2.Navigate");
  ASSERT_GE(bounds, 0);
  ASSERT_GT(navigate, bounds);
  EXPECT_EQ(rec[bounds]["bounds"]["left"], 0);
  EXPECT_EQ(rec[bounds]["bounds"]["top"], 0);
  EXPECT_GT(rec[bounds]["bounds"]["right"].get<int>(), 0);
  EXPECT_GT(rec[bounds]["bounds"]["bottom"].get<int>(), 0);
  const auto navigations = test::entries_with(rec, "call", "ICoreWebView2.Navigate");
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0]["uri"], std::string(manifest::kServiceStartAddress));
  const auto navigated = test::entries_with(rec, "event", "navigation");
  ASSERT_EQ(navigated.size(), 1u);
  EXPECT_EQ(navigated[0]["cancelled"], false);

  // Closing the window releases the web view: the controller is closed after WM_CLOSE.
  const long closing = test::index_of(rec, "event", "wm_close");
  const long closed = test::index_of(rec, "call", "ICoreWebView2Controller.Close");
  ASSERT_GE(closing, 0);
  EXPECT_GT(closed, closing);

  for (const Json& e : rec) {
    EXPECT_FALSE(e.contains("not_implemented")) << e.dump();
    EXPECT_FALSE(e.contains("off_thread")) << e.dump();
  }
}

// A failed creation step ends start-up with the WebView2 error, through fail-fast.
TEST_P(Webview2HostRun, CreationFailuresEndStartUpWithTheWebView2Error) {
  struct Case {
    const wchar_t* variable;
    const wchar_t* value;
    HRESULT hr;
  };
  const Case cases[] = {
      {L"DUVREL_STANDIN_FAIL_ENVIRONMENT", L"0x80070005", E_ACCESSDENIED},  // completion
      {L"DUVREL_STANDIN_FAIL_ENVIRONMENT", L"sync:0x80070002",
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {L"DUVREL_STANDIN_FAIL_CONTROLLER", L"0x8007000E", E_OUTOFMEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.value).string());
    std::filesystem::remove(folder_ / "record.jsonl");
    const test::RunResult result = run({{c.variable, c.value}});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0xC0000409u);  // fail-fast
    const std::string report =
        "Failed to setup app: runtime error: failed to create webview: "
        "WebView2 error: " +
        system_message(c.hr);
    EXPECT_NE(result.stderr_text.find(report), std::string::npos) << result.stderr_text;
    const std::vector<Json> rec = record();
    EXPECT_TRUE(test::entries_with(rec, "call", "ICoreWebView2.Navigate").empty());
    EXPECT_TRUE(test::entries_with(rec, "event", "controller_created").empty());
  }
}

// The user closing the window, or the loop told to quit, while WebView2 is still starting ends
// the program normally: exit status 0, no report, and no web view made after all (the runtime
// answers later, when the program would have waited on).
TEST_P(Webview2HostRun, QuittingDuringASlowStartEndsNormally) {
  const wchar_t* title = GetParam().window_title;
  for (const bool close_window : {false, true}) {
    SCOPED_TRACE(close_window ? "window closed" : "loop told to quit");
    std::filesystem::remove(folder_ / "record.jsonl");
    std::atomic<bool> sent{false};
    std::thread quitter([title, close_window, &sent] {
      // The window exists before its web view is created; its thread is the one waiting.
      for (int i = 0; i < 600; ++i) {
        if (HWND window = FindWindowW(nullptr, title)) {
          Sleep(400);  // let creation reach its wait
          if (close_window) {
            PostMessageW(window, WM_CLOSE, 0, 0);
          } else {
            PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
          }
          sent = true;
          return;
        }
        Sleep(50);
      }
    });
    const test::RunResult result = run({{L"DUVREL_STANDIN_DELAY_ENVIRONMENT", L"4000"}});
    quitter.join();
    ASSERT_TRUE(sent.load());
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
    EXPECT_EQ(result.stderr_text.find("Failed to setup app"), std::string::npos)
        << result.stderr_text;
    const std::vector<Json> rec = record();
    EXPECT_EQ(test::entries_with(rec, "event", "environment_delayed").size(), 1u);
    for (const Json& e : rec) {
      const std::string call = e.value("call", "");
      EXPECT_EQ(call.find("CreateCoreWebView2Controller"), std::string::npos) << call;
    }
  }
}

}  // namespace
}  // namespace duvrel::shell::webview2
