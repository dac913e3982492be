// The program recovering from failed web view processes under Wine, with the stand-in runtime
// raising them as scripted and a test thread answering the program's dialogs; and the dialog for
// a runtime older than the program needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../standin/test_support.h"
#include "dialog_answerer.h"
#include "duvrel/build_config.h"
#include "shell/win32/text.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;

const std::string kStart = std::string("https://") + build::kServiceHost + "/home";
constexpr DWORD kFailFast = 0xC0000409;
constexpr char kEnvironment[] = "CreateCoreWebView2EnvironmentWithOptions";
constexpr char kReload[] = "ICoreWebView2.Reload";
constexpr char kNavigate[] = "ICoreWebView2.Navigate";

size_t count(const std::vector<Json>& rec, const std::string& key, const std::string& value) {
  return test::entries_with(rec, key, value).size();
}

Json failure(const std::string& kind, Json extra = Json::object()) {
  Json step = {{"type", "process_failed"}, {"kind", kind}};
  step.update(extra);
  return step;
}
Json wait(int ms) { return {{"type", "wait"}, {"ms", ms}}; }
Json creation_fails(const std::string& during, const std::string& hresult,
                    bool browser_exited = false) {
  return {{"type", "creation_fails"},
          {"during", during},
          {"hresult", hresult},
          {"browser_exited", browser_exited}};
}
Json page_hang(bool hung) { return {{"type", "page_hang"}, {"hung", hung}}; }

// Every add_ before `before` whose token has no remove_ before `before`.
std::vector<std::string> tokens_left(const std::vector<Json>& rec, size_t before) {
  std::vector<std::string> left;
  for (size_t i = 0; i < before && i < rec.size(); ++i) {
    const std::string call = rec[i].value("call", "");
    const size_t at = call.find(".add_");
    if (at == std::string::npos || !rec[i].contains("token")) continue;
    const std::string remove = std::string(call).replace(at, 5, ".remove_");
    bool removed = false;
    for (size_t j = i + 1; j < before && j < rec.size() && !removed; ++j) {
      removed = rec[j].value("call", "") == remove && rec[j]["token"] == rec[i]["token"];
    }
    if (!removed) left.push_back(call);
  }
  return left;
}

// The document-created scripts and filters added in [from, to).
std::vector<std::string> setup_between(const std::vector<Json>& rec, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to && i < rec.size(); ++i) {
    const std::string call = rec[i].value("call", "");
    if (call == "ICoreWebView2.AddScriptToExecuteOnDocumentCreated")
      out.push_back(rec[i]["script"]);
    if (call.find("AddWebResourceRequestedFilter") != std::string::npos) {
      out.push_back(call + " " + rec[i]["uri"].dump() + " " + rec[i]["context"].dump() + " " +
                    rec[i].value("kinds", Json()).dump());
    }
  }
  return out;
}

class Webview2Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.put(std::filesystem::path(DUVREL_STANDIN_PROGRAM));
    folder_.put(test::standin_dll());
  }
  test::RunResult run(const Json& steps, std::map<std::wstring, std::wstring> extra = {}) {
    folder_.write("scenario.json", Json{{"steps", steps}}.dump());
    extra[L"DUVREL_STANDIN_RECORD"] = (folder_ / "record.jsonl").wstring();
    extra[L"DUVREL_STANDIN_SCENARIO"] = (folder_ / "scenario.json").wstring();
    std::filesystem::remove(folder_ / "record.jsonl");
    return test::run_program(folder_ / "duvrel.exe", extra);
  }
  std::vector<Json> record() const { return test::read_record(folder_ / "record.jsonl"); }

  test::ScratchFolder folder_;
};

TEST_F(Webview2Recovery, ALostPageRendererReloadsOrGoesBackToTheStart) {
  struct Case {
    const char* name;
    std::map<std::wstring, std::wstring> extra;
    size_t reloads, navigations, later_arguments_read;
  };
  const Case cases[] = {
      {"page shown", {}, 1, 1, 1},
      // (A certificate error: one that shows no offline page.)
      {"first navigation never completed",
       {{L"DUVREL_STANDIN_FIRST_NAVIGATION_FAILS", L"1"}},
       0,
       2,
       1},
      // A runtime without the later arguments interfaces: only the kind is read, and it is enough.
      {"first versions only", {{L"DUVREL_STANDIN_FIRST_VERSIONS", L"1"}}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::RunResult result =
        run({failure("render_exited", {{"reason", "crashed"},
                                       {"exit_code", -1073741819},
                                       {"module", "C:\\Shield\\hook64.dll"}}),
             wait(300)},
            c.extra);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
    const std::vector<Json> rec = record();
    ASSERT_EQ(count(rec, "event", "process_failed"), 1u);
    EXPECT_EQ(test::entries_with(rec, "event", "process_failed")[0]["handlers"], 1);
    EXPECT_EQ(count(rec, "call", kReload), c.reloads);
    const auto navigations = test::entries_with(rec, "call", kNavigate);
    ASSERT_EQ(navigations.size(), c.navigations);
    for (const Json& n : navigations) EXPECT_EQ(n["uri"], kStart);
    EXPECT_EQ(count(rec, "call", kEnvironment), 1u);
    EXPECT_EQ(count(rec, "call", "ICoreWebView2ProcessFailedEventArgs2.get_Reason"),
              c.later_arguments_read);
    EXPECT_EQ(
        count(rec, "call", "ICoreWebView2ProcessFailedEventArgs3.get_FailureSourceModulePath"),
        c.later_arguments_read);
  }
}

TEST_F(Webview2Recovery, OtherProcessesFailingLeaveThePageAlone) {
  Json steps = Json::array();
  steps.push_back(
      failure("frame_render_exited",
              {{"frames", {{{"name", "ad"}, {"source", "https://ads.example/"}, {"id", 7}}}}}));
  steps.push_back(failure("gpu_exited", {{"reason", "crashed"}}));
  steps.push_back(failure("utility_exited", {{"description", "Audio Service"}}));
  for (const char* kind :
       {"sandbox_helper_exited", "ppapi_plugin_exited", "ppapi_broker_exited", "unknown_exited"}) {
    steps.push_back(failure(kind));
  }
  steps.push_back(failure("unknown_exited", {{"kind", 42}}));  // a kind newer than the program
  steps.push_back(wait(300));
  test::DialogAnswerer dialogs({});
  const test::RunResult result = run(steps);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "event", "process_failed"), 8u);
  EXPECT_EQ(count(rec, "call", kReload), 0u);
  EXPECT_EQ(count(rec, "call", kNavigate), 1u);
  EXPECT_EQ(count(rec, "call", kEnvironment), 1u);
  EXPECT_EQ(count(rec, "call", "ICoreWebView2Controller.Close"), 1u);  // only at the end
  EXPECT_TRUE(dialogs.seen().empty());
  // The failed frames are read for the record kept in memory.
  EXPECT_GE(
      count(rec, "call", "ICoreWebView2ProcessFailedEventArgs2.get_FrameInfosForFailedProcess"),
      1u);
}

TEST_F(Webview2Recovery, ALostBrowserProcessIsReplacedInTheSameWindow) {
  const test::RunResult result =
      run({// A local-origin answer still on its way when the web view goes.
           {{"type", "web_resource_request"},
            {"uri", "http://duvrel.localhost/"},
            {"deferral_timeout_ms", 0}},
           failure("browser_exited", {{"reason", "terminated"}, {"exit_code", 1}}),
           wait(1000)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();

  const auto environments = test::entries_with(rec, "call", kEnvironment);
  ASSERT_EQ(environments.size(), 2u);
  EXPECT_EQ(environments[0]["options"], environments[1]["options"]);
  EXPECT_EQ(environments[0]["userDataFolder"], environments[1]["userDataFolder"]);
  EXPECT_EQ(count(rec, "event", "controller_created"), 2u);
  EXPECT_EQ(count(rec, "event", "browser_process_exited"), 1u);
  const auto navigations = test::entries_with(rec, "call", kNavigate);
  ASSERT_EQ(navigations.size(), 2u);
  EXPECT_EQ(navigations[1]["uri"], kStart);
  EXPECT_EQ(test::entries_with(rec, "call", "ICoreWebView2Controller.put_IsVisible").size(), 2u);

  // The first web view is let go entirely before the second is made: closed, every handler off.
  size_t second = 0;
  for (size_t i = 0, seen = 0; i < rec.size(); ++i) {
    if (rec[i].value("call", "") == kEnvironment && ++seen == 2) second = i;
  }
  const long failed = test::index_of(rec, "event", "process_failed");
  const long closed = test::index_of(rec, "call", "ICoreWebView2Controller.Close");
  ASSERT_GT(second, 0u);
  EXPECT_GT(closed, failed);
  EXPECT_LT(closed, static_cast<long>(second));
  EXPECT_EQ(tokens_left(rec, second), std::vector<std::string>{});
  EXPECT_EQ(tokens_left(rec, rec.size()), std::vector<std::string>{});

  // The same setup (page scripts with the same invoke key, filters) on the new web view.
  const std::vector<std::string> first_setup = setup_between(rec, 0, second);
  EXPECT_FALSE(first_setup.empty());
  EXPECT_EQ(setup_between(rec, second, rec.size()), first_setup);

  // The window stayed where and as it was.
  const long start = test::index_of(rec, "replay", "start");
  const long end = test::index_of(rec, "event", "wm_close");
  ASSERT_GE(start, 0);
  ASSERT_GE(end, 0);
  EXPECT_FALSE(rec[start]["window"].is_null());
  EXPECT_EQ(rec[start]["window"], rec[end]["window"]);
}

// A creation that fails because the browser went away, at the first start or while the web
// view is made again after a failure, is one more browser failure: the web view is made again.
TEST_F(Webview2Recovery, ACreationTheBrowserWentAwayFromIsMadeAgain) {
  struct Case {
    const char* name;
    std::vector<Json> steps;
    size_t environments;  // creations asked for
    size_t made;          // controllers made
  };
  // Set-up steps the scenario begins with apply to the first start; after a first step, to the
  // recreation the browser's failure asks for.
  const Json browser_gone = failure("browser_exited");
  const Case cases[] = {
      {"environment, first start", {creation_fails("environment", "80004004"), wait(300)}, 2, 1},
      {"controller, first start", {creation_fails("controller", "80004004"), wait(300)}, 2, 1},
      {"controller, first start, its browser's exit told first",
       {creation_fails("controller", "80004005", true), wait(300)},
       2,
       1},
      {"environment, recreation",
       {wait(100), creation_fails("environment", "8007139F"), browser_gone, wait(1000)},
       3,
       2},
      {"controller, recreation, its browser's exit told first",
       {wait(100), creation_fails("controller", "80004005", true), browser_gone, wait(1000)},
       3,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DialogAnswerer dialogs({L"Close"});
    const test::RunResult result = run(Json(c.steps));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
    EXPECT_EQ(result.stderr_text, "");
    EXPECT_TRUE(dialogs.seen().empty());
    const std::vector<Json> rec = record();
    EXPECT_EQ(count(rec, "call", kEnvironment), c.environments);
    EXPECT_EQ(count(rec, "event", "controller_created"), c.made);
    const auto navigations = test::entries_with(rec, "call", kNavigate);
    ASSERT_EQ(navigations.size(), c.made);
    EXPECT_EQ(navigations.back()["uri"], kStart);
    EXPECT_EQ(count(rec, "event", "wm_close"), 1u);  // the scenario ran to its end
  }
}

// Access denied, a missing file, E_FAIL with no browser exit told: making it again would fail
// the same way. One attempt, and the failed start is reported.
TEST_F(Webview2Recovery, ACreationRetryingCannotHelpIsReportedAtOnce) {
  for (const char* hresult : {"80070005", "80070002", "80004005"}) {
    SCOPED_TRACE(hresult);
    const test::RunResult result = run({creation_fails("controller", hresult), wait(300)});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, kFailFast) << std::hex << result.exit_code;
    const std::vector<Json> rec = record();
    EXPECT_EQ(count(rec, "call", kEnvironment), 1u);
    EXPECT_EQ(count(rec, "event", "controller_created"), 0u);
  }
}

// No moment between handlers: ProcessFailed is watched from inside the controller's completion,
// before the host does anything else with the controller or its web view, and the environment's
// BrowserProcessExited before the controller is asked for.
TEST_F(Webview2Recovery, FailuresAreWatchedBeforeAnythingElseIsDone) {
  const test::RunResult result = run({wait(100)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  const long watched = test::index_of(rec, "call", "ICoreWebView2.add_ProcessFailed");
  const long exits =
      test::index_of(rec, "call", "ICoreWebView2Environment5.add_BrowserProcessExited");
  const long asked = test::index_of(
      rec, "call", "ICoreWebView2Environment10.CreateCoreWebView2ControllerWithOptions");
  ASSERT_GE(watched, 0);
  ASSERT_GE(exits, 0);
  EXPECT_LT(exits, asked);
  for (long i = asked + 1; i < watched; ++i) {
    const std::string call = rec[i].value("call", "");
    // Only what the completion itself reads to get the web view comes first.
    if (call.rfind("ICoreWebView2", 0) == 0) {
      EXPECT_EQ(call, "ICoreWebView2Controller.get_CoreWebView2") << "at " << i;
    }
  }
}

// The environment's BrowserProcessExited is the backstop: with no ProcessFailed before it, the
// web view is made again all the same.
TEST_F(Webview2Recovery, TheBrowsersExitAloneMakesTheWebViewAgain) {
  const test::RunResult result = run({{{"type", "browser_process_exited"}}, wait(1000)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "event", "process_failed"), 0u);
  const auto exits = test::entries_with(rec, "event", "browser_process_exited");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]["handlers"], 1);
  EXPECT_EQ(count(rec, "call", kEnvironment), 2u);
  EXPECT_EQ(count(rec, "event", "controller_created"), 2u);
  EXPECT_EQ(count(rec, "call", kNavigate), 2u);
  EXPECT_EQ(tokens_left(rec, rec.size()), std::vector<std::string>{});
}

// A new web view whose first navigation never starts (no event at all) is made again once the
// watchdog's time has passed: the window is not left without a page.
TEST_F(Webview2Recovery, AFirstNavigationThatNeverStartsMakesTheWebViewAgain) {
  // (The program gets 60 s in all.)
  const test::RunResult result = run({{{"type", "hold_navigations"}}, wait(300)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "event", "navigation_held"), 1u);
  const auto environments = test::entries_with(rec, "call", kEnvironment);
  ASSERT_EQ(environments.size(), 2u);
  const double waited_s =
      (environments[1]["t_us"].get<double>() - environments[0]["t_us"].get<double>()) / 1e6;
  EXPECT_GE(waited_s, 30.0);
  EXPECT_LT(waited_s, 40.0);
  EXPECT_EQ(count(rec, "call", kNavigate), 2u);
  EXPECT_EQ(count(rec, "event", "wm_close"), 1u);
}

TEST_F(Webview2Recovery, ClosingTheWindowWhileTheWebViewIsRemadeEndsNormally) {
  const test::RunResult result =
      run({failure("browser_exited"), wait(300), {{"type", "close_window"}}},
          {{L"DUVREL_STANDIN_DELAY_ENVIRONMENT", L"1500"}});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  EXPECT_EQ(result.stderr_text, "");
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "call", kEnvironment), 2u);
  EXPECT_EQ(count(rec, "event", "controller_created"), 1u);  // the second never got that far
}

TEST_F(Webview2Recovery, AnUnresponsivePageIsAskedAboutOncePerHang) {
  // The first hang is waited for: reported every 200 ms long after the answer, it asks nothing
  // more until the page has answered. The second hang is reloaded.
  test::DialogAnswerer dialogs({L"Wait", L"Reload"}, std::chrono::milliseconds(1200));
  const Json unresponsive = failure("render_unresponsive", {{"reason", "unresponsive"}});
  Json first = unresponsive, second = unresponsive;
  first.update({{"repeat", 20}, {"interval_ms", 200}});
  second.update({{"repeat", 2}, {"interval_ms", 200}});
  const test::RunResult result =
      run({page_hang(true), first, page_hang(false), wait(500), page_hang(true), second, wait(2000),
           page_hang(false), wait(300)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<test::SeenDialog> seen = dialogs.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(dialogs.most_at_once(), 1);
  for (const test::SeenDialog& d : seen) {
    EXPECT_TRUE(d.owned_by_main_window);
    EXPECT_TRUE(d.answered);
    EXPECT_NE(d.text.find(L"The page is not responding."), std::wstring::npos) << d.text;
  }
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "event", "process_failed"), 22u);
  EXPECT_EQ(count(rec, "call", kReload), 1u);
  // The reload came with the second hang, not the first.
  EXPECT_GT(test::index_of(rec, "call", kReload), test::index_of(rec, "replay", "wait"));
}

// The window going while its not-responding question is open ends the web view there and then;
// the question goes with its owner and the program ends as it would have.
TEST_F(Webview2Recovery, ClosingTheWindowWhileTheQuestionIsOpenEndsNormally) {
  test::DialogAnswerer dialogs({L""});
  const Json unresponsive = failure("render_unresponsive", {{"reason", "unresponsive"}});
  const test::RunResult result =
      run({page_hang(true), unresponsive, wait(1000), {{"type", "close_window"}}, wait(300)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  EXPECT_EQ(result.stderr_text, "");
  const std::vector<test::SeenDialog> seen = dialogs.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].closed_unanswered);
  const std::vector<Json> rec = record();
  EXPECT_EQ(count(rec, "call", "ICoreWebView2Controller.Close"), 1u);
  EXPECT_EQ(count(rec, "call", kReload), 0u);
  EXPECT_EQ(tokens_left(rec, rec.size()), std::vector<std::string>{});
}

TEST_F(Webview2Recovery, APageThatAnswersAgainEndsItsHangAndTheQuestion) {
  // The first question is left for the page to end; the next hang asks again.
  test::DialogAnswerer dialogs({L"", L"Wait"});
  const Json unresponsive = failure("render_unresponsive", {{"reason", "unresponsive"}});
  const test::RunResult result =
      run({page_hang(true), unresponsive, wait(1000), page_hang(false), wait(500), page_hang(true),
           unresponsive, wait(1500), page_hang(false), wait(300)});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<test::SeenDialog> seen = dialogs.seen();
  std::wstring shown;
  for (const test::SeenDialog& d : seen) shown += d.title + L": " + d.text + L"\n";
  ASSERT_EQ(seen.size(), 2u) << narrow(shown);
  EXPECT_TRUE(seen[0].closed_unanswered);
  EXPECT_TRUE(seen[1].answered);
  EXPECT_EQ(dialogs.most_at_once(), 1);
  EXPECT_EQ(count(record(), "call", kReload), 0u);
}

TEST_F(Webview2Recovery, PastItsBoundsTheErrorDialogThenTheFatalReport) {
  struct Case {
    const char* kind;
    const char* counted_call;
    size_t expected;
  };
  // Three reloads, or three new web views; the fourth failure gives up.
  for (const Case& c :
       {Case{"render_exited", kReload, 3}, Case{"browser_exited", kEnvironment, 4}}) {
    SCOPED_TRACE(c.kind);
    test::DialogAnswerer dialogs({L"Close"});
    const test::RunResult result =
        run({failure(c.kind, {{"reason", "terminated"},
                              {"exit_code", -1073741819},
                              {"module", "C:\\Program Files\\Shield\\hook64.dll"},
                              {"repeat", 4},
                              {"interval_ms", 500}}),
             wait(5000)});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, kFailFast) << std::hex << result.exit_code;
    EXPECT_NE(result.stderr_text.find("the web view keeps failing: "), std::string::npos)
        << result.stderr_text;
    const std::vector<test::SeenDialog> seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, L"Error");
    EXPECT_TRUE(seen[0].owned_by_main_window);
    EXPECT_TRUE(seen[0].answered) << seen[0].text;
    for (const wchar_t* part : {L"keeps failing", L"IT support", L"Exit code: 0xC0000005",
                                L"Module: C:\\Program Files\\Shield\\hook64.dll"}) {
      EXPECT_NE(seen[0].text.find(part), std::wstring::npos) << part;
    }
    const std::vector<Json> rec = record();
    EXPECT_EQ(count(rec, "call", c.counted_call), c.expected);
    EXPECT_EQ(count(rec, "event", "wm_close"), 0u);  // it ended before the scenario did
  }
}

TEST_F(Webview2Recovery, ARuntimeOlderThanTheTargetSaysSoThenEndsAsWithoutARuntime) {
  {
    test::DialogAnswerer dialogs({L"OK"});
    const test::RunResult result = run({}, {{L"DUVREL_STANDIN_VERSION", L"144.0.3719.115"}});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, kFailFast) << std::hex << result.exit_code;
    const std::string report =
        "Failed to setup app: runtime error: Could not find the webview runtime, make sure it is "
        "installed";
    const size_t at = result.stderr_text.find(report);
    EXPECT_NE(at, std::string::npos) << result.stderr_text;
    EXPECT_EQ(result.stderr_text.find(report, at + 1), std::string::npos) << "reported twice";
    const std::vector<test::SeenDialog> seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].owned_by_main_window);
    EXPECT_NE(seen[0].text.find(L"The WebView2 Runtime on this computer (144.0.3719.115) is older "
                                L"than Duvrel needs (145.0.3800.47)."),
              std::wstring::npos)
        << seen[0].text;
    const std::vector<Json> rec = record();
    const auto compared = test::entries_with(rec, "call", "CompareBrowserVersions");
    ASSERT_EQ(compared.size(), 1u);
    EXPECT_EQ(compared[0]["version1"], "144.0.3719.115");
    EXPECT_EQ(compared[0]["version2"], "145.0.3800.47");
    EXPECT_EQ(count(rec, "call", kEnvironment), 0u);
  }
  {
    SCOPED_TRACE("at the target");
    test::DialogAnswerer dialogs({});
    const test::RunResult result = run({}, {{L"DUVREL_STANDIN_VERSION", L"145.0.3800.47"}});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(count(record(), "call", kEnvironment), 1u);
  }
}

}  // namespace
}  // namespace duvrel::shell::webview2
