// The WebView2 side of the offline page (webview_offline.h), driven in this process with the
// stand-in: a navigation that fails for want of a connection brings the offline page, the probes
// go to the offline document through ExecuteScript on the policy's schedule, and a reached probe
// navigates back to the address that failed, once; other failures change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../standin/test_support.h"
#include "duvrel/build_config.h"
#include "shell/win32/webview2/webview_offline.h"
#include "standin_webview.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;

constexpr wchar_t kStart[] = L"https://app.example.com/home";

struct Outcome {
  std::vector<std::string> navigations;  // what the host navigated to itself
  std::vector<double> probe_times;       // seconds, when each probe's request was started
  size_t reads = 0;                      // probe readings
};

// Runs `scenario` (after a first navigation to the start address) with an OfflineReturn
// following the web view, until the replay closes the window.
Outcome run(const std::string& scenario) {
  Outcome out;
  test::ScratchFolder folder;
  folder.write("scenario.json", scenario);
  // A copy of its own: the stand-in reads its settings once, when it loads.
  folder.put(test::standin_dll());
  HWND window = CreateWindowExW(0, L"STATIC", L"offline", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  test::StandinWebView made;
  test::make_standin_webview(folder / "WebView2Loader.dll", folder.path(), window, made);
  if (!made.webview) {
    ADD_FAILURE() << "no web view";
    return out;
  }
  ComPtr<ICoreWebView2>& webview = made.webview;
  OfflineReturn offline{std::string("https://app.example.com/home")};
  offline.follow(webview);
  EventRegistrationToken starting{}, completed{};
  webview->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            offline.on_navigation_starting(args);
            return S_OK;
          })
          .Get(),
      &starting);
  webview->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            offline.on_navigation_completed(args);
            return S_OK;
          })
          .Get(),
      &completed);
  EXPECT_EQ(webview->Navigate(kStart), S_OK);
  EXPECT_TRUE(pump_messages_until([&] { return !IsWindow(window); }));
  offline.follow(nullptr);
  webview->remove_NavigationStarting(starting);
  webview->remove_NavigationCompleted(completed);
  made.controller->Close();

  double shown = -1;
  for (const Json& e : test::read_record(folder / "record.jsonl")) {
    const std::string call = e.value("call", "");
    if (call == "ICoreWebView2.Navigate") {
      const std::string uri = e["uri"];
      if (uri == "http://duvrel.localhost/") shown = e["t_us"].get<double>();
      out.navigations.push_back(uri);
    } else if (call == "ICoreWebView2.ExecuteScript") {
      const std::string script = e["script"];
      if (script.find("no-cors") != std::string::npos) {
        out.probe_times.push_back((e["t_us"].get<double>() - shown) / 1e6);
      } else if (script.find("box.results.get(") != std::string::npos) {
        ++out.reads;
      }
    }
  }
  out.navigations.erase(out.navigations.begin());  // the test's own
  return out;
}

TEST(Webview2Offline, AFailedLinkShowsTheOfflinePageAndAReachedProbeGoesBackToIt) {
  // The first probe fails, the second reaches the service.
  const Outcome r = run(R"j({"steps": [
    {"type": "script_answer", "contains": "box.results.get(1)", "json": "\"failed\""},
    {"type": "script_answer", "contains": "box.results.get(2)", "json": "\"reached\""},
    {"type": "navigation", "uri": "https://app.example.com/notes?id=7", "fails": 11},
    {"type": "wait", "ms": 7500}
  ]})j");
  EXPECT_EQ(r.navigations, (std::vector<std::string>{"http://duvrel.localhost/",
                                                     "https://app.example.com/notes?id=7"}));
  ASSERT_EQ(r.probe_times.size(), 2u);
  // 2 s after the offline page, then 4 s after the first one failed (read within a tick).
  EXPECT_NEAR(r.probe_times[0], 2.0, 0.6);
  EXPECT_NEAR(r.probe_times[1] - r.probe_times[0], 4.0, 0.8);
  EXPECT_GE(r.reads, 2u);
}

TEST(Webview2Offline, OtherFailuresAndOtherOriginsShowNothing) {
  const Outcome r = run(R"j({"steps": [
    {"type": "navigation", "uri": "https://app.example.com/a", "fails": 5},
    {"type": "navigation", "uri": "https://app.example.com/b", "fails": 14},
    {"type": "navigation", "uri": "https://app.example.com/c", "fails": 0},
    {"type": "navigation", "uri": "https://other.example/d", "fails": 13},
    {"type": "wait", "ms": 2500}
  ]})j");
  EXPECT_EQ(r.navigations, std::vector<std::string>{});
  EXPECT_TRUE(r.probe_times.empty());
}

TEST(Webview2Offline, AnAnswerThatIsNoProbesMakesNoNavigation) {
  // A document answering anything else than the probe's own texts (here a page that replaced the
  // reading with its own value): no navigation back, the probes go on failing.
  const Outcome r = run(R"j({"steps": [
    {"type": "script_answer", "contains": "box.results.get(", "json": "\"reached\\u0000\""},
    {"type": "script_answer", "contains": "box.results.get(1)", "json": "{\"outcome\":\"reached\"}"},
    {"type": "navigation", "uri": "https://app.example.com/home", "fails": 12},
    {"type": "wait", "ms": 3000}
  ]})j");
  EXPECT_EQ(r.navigations, std::vector<std::string>{"http://duvrel.localhost/"});
  EXPECT_EQ(r.probe_times.size(), 1u);
}

// The program itself with the stand-in: its host feeds the offline page from its navigation
// events, at start-up and again in the web view it makes after the browser process failed.
class Webview2OfflineProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.put(std::filesystem::path(DUVREL_STANDIN_PROGRAM));
    folder_.put(test::standin_dll());
  }
  // The addresses the program navigated to, and how many probes it started.
  std::pair<std::vector<std::string>, size_t> run(const Json& steps,
                                                  std::map<std::wstring, std::wstring> extra) {
    folder_.write("scenario.json", Json{{"steps", steps}}.dump());
    extra[L"DUVREL_STANDIN_RECORD"] = (folder_ / "record.jsonl").wstring();
    extra[L"DUVREL_STANDIN_SCENARIO"] = (folder_ / "scenario.json").wstring();
    const test::RunResult result = test::run_program(folder_ / "duvrel.exe", extra);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
    std::vector<std::string> navigations;
    size_t probes = 0;
    for (const Json& e : test::read_record(folder_ / "record.jsonl")) {
      const std::string call = e.value("call", "");
      if (call == "ICoreWebView2.Navigate") navigations.push_back(e["uri"]);
      if (call == "CreateCoreWebView2EnvironmentWithOptions") navigations.push_back("(new)");
      if (call == "ICoreWebView2.ExecuteScript" &&
          e["script"].get<std::string>().find("no-cors") != std::string::npos) {
        ++probes;
      }
    }
    return {navigations, probes};
  }
  test::ScratchFolder folder_;
};

const std::string kService = std::string("https://") + build::kServiceHost;

TEST_F(Webview2OfflineProgram, AStartWithoutANetworkShowsTheOfflinePageAndProbes) {
  const auto [navigations, probes] = run(Json::array({{{"type", "wait"}, {"ms", 2600}}}),
                                         {{L"DUVREL_STANDIN_FIRST_NAVIGATION_FAILS", L"11"}});
  EXPECT_EQ(navigations,
            (std::vector<std::string>{"(new)", kService + "/home", "http://duvrel.localhost/"}));
  EXPECT_EQ(probes, 1u);
}

TEST_F(Webview2OfflineProgram, TheWebViewMadeAfterAFailureShowsItToo) {
  const auto [navigations, probes] =
      run(Json::array({{{"type", "process_failed"}, {"kind", "browser_exited"}},
                       {{"type", "wait"}, {"ms", 300}},
                       {{"type", "navigation"}, {"uri", kService + "/notes"}, {"fails", 13}},
                       {{"type", "wait"}, {"ms", 300}}}),
          {});
  EXPECT_EQ(navigations,
            (std::vector<std::string>{"(new)", kService + "/home", "(new)", kService + "/home",
                                      "http://duvrel.localhost/"}));
  EXPECT_EQ(probes, 0u);  // the first is due 2 s later
}

}  // namespace
}  // namespace duvrel::shell::webview2
