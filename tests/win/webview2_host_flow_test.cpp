// The program's web view host end to end under Wine, with the stand-in runtime: the order of the
// creation steps as the runtime sees them, then a replay of page events through the real bridge.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../standin/test_support.h"
#include "bridge/page_scripts.h"
#include "duvrel/build_config.h"
#include "manifest/manifest.h"
#include "shell/startup_assembly.h"
#include "shell/webview_bridge.h"
#include "shell/win32/webview2/environment_options.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;

const std::string kService = std::string("https://") + build::kServiceHost;

// Every step a page can make of the bridge and the window, then a pause for a theme change and
// a page's window.close(). {{invoke_key}} is the program's own key, taken from its page scripts.
std::string scenario() {
  const std::string origin = kService;
  Json steps = Json::array();
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://duvrel.localhost/"},
                   {"headers", {{"Origin", origin}}}});
  Json endpoint_headers = {{"Origin", origin},
                           {"Content-Type", "application/json"},
                           {"Duvrel-Callback", "11"},
                           {"Duvrel-Error", "12"},
                           {"Duvrel-Invoke-Key", "{{invoke_key}}"}};
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging"},
                   {"method", "POST"},
                   {"context", "fetch"},
                   {"headers", endpoint_headers},
                   {"body", "{}"}});
  Json wrong_key = endpoint_headers;
  wrong_key["Duvrel-Invoke-Key"] = "00000000000000000000";
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging"},
                   {"method", "POST"},
                   {"context", "fetch"},
                   {"headers", wrong_key},
                   {"body", "{}"},
                   {"deferral_timeout_ms", 500}});
  const Json message = {{"cmd", "plugin:window|start_dragging"},
                        {"callback", 21},
                        {"error", 22},
                        {"options", {{"customProtocolIpcBlocked", true}}},
                        {"payload", Json::object()},
                        {"__DUVREL_INVOKE_KEY__", "{{invoke_key}}"}};
  steps.push_back(
      {{"type", "web_message"}, {"source", kService + "/home"}, {"string", message.dump()}});
  steps.push_back({{"type", "new_window"}, {"uri", "https://popup.example/"}});
  steps.push_back({{"type", "download"},
                   {"uri", kService + "/notes.pdf"},
                   {"result_file_path", "C:\\users\\standin\\Downloads\\notes.pdf"}});
  steps.push_back({{"type", "wait"}, {"ms", 2500}});  // the test flips the theme meanwhile
  steps.push_back({{"type", "close_request"}});
  steps.push_back({{"type", "wait"}, {"ms", 300}});
  return Json{{"steps", steps}}.dump();
}

std::wstring local_app_data_folder() {
  PWSTR local = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) && local) {
    out = std::wstring(local) + L"\\com.duvrelstudy.desktop";
  }
  CoTaskMemFree(local);
  return out;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(static_cast<char>(c));  // ASCII paths and tags here
  return out;
}

const Json* replay_step(const std::vector<Json>& record, int step) {
  for (const Json& e : record) {
    if (e.contains("replay") && e.contains("step") && e["step"] == step &&
        e["replay"] != "late_completion") {
      return &e;
    }
  }
  return nullptr;
}

std::string header(const Json& response, const std::string& name) {
  for (const Json& pair : response.at("headers")) {
    if (pair.at(0) == name) return pair.at(1).get<std::string>();
  }
  return "<absent>";
}

// Sets the user's app mode and tells every window, as Windows does when the user switches it.
void set_apps_light_theme(DWORD light) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&light),
                   sizeof light);
    RegCloseKey(key);
  }
}

// Wine reports Windows 7 unless told otherwise, and dark app mode needs Windows 10 1809: the
// program runs as Wine's "win10" for the theme change (removed again at the end).
class Win10ForTheProgram {
 public:
  Win10ForTheProgram() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_,
                        nullptr) == ERROR_SUCCESS) {
      static constexpr wchar_t kWin10[] = L"win10";
      RegSetValueExW(key_, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kWin10),
                     sizeof kWin10);
    }
  }
  ~Win10ForTheProgram() {
    if (key_ != nullptr) RegCloseKey(key_);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  }
  Win10ForTheProgram(const Win10ForTheProgram&) = delete;
  Win10ForTheProgram& operator=(const Win10ForTheProgram&) = delete;

 private:
  static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\duvrel.exe";
  HKEY key_ = nullptr;
};

class Webview2HostFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.put(std::filesystem::path(DUVREL_STANDIN_PROGRAM));
    folder_.put(test::standin_dll());
  }
  test::RunResult run(const std::string& scenario_text,
                      std::map<std::wstring, std::wstring> extra = {}) {
    folder_.write("scenario.json", scenario_text);
    extra[L"DUVREL_STANDIN_RECORD"] = (folder_ / "record.jsonl").wstring();
    extra[L"DUVREL_STANDIN_SCENARIO"] = (folder_ / "scenario.json").wstring();
    return test::run_program(folder_ / "duvrel.exe", extra);
  }
  std::vector<Json> record() const { return test::read_record(folder_ / "record.jsonl"); }

  test::ScratchFolder folder_;
};

// The program run once through the scenario above, its record shared by the tests that follow:
// the creation steps in order, then the page's steps answered through the real bridge.
struct RecordedRun {
  test::RunResult result;
  std::vector<Json> rec;
  bool flipped = false;  // the theme was switched to dark during the replay's wait
  long navigate = -1;    // the first navigation's index in the record
};

const RecordedRun& recorded_run() {
  static const RecordedRun run = [] {
    RecordedRun out;
    test::ScratchFolder folder;
    folder.put(std::filesystem::path(DUVREL_STANDIN_PROGRAM));
    folder.put(test::standin_dll());
    folder.write("scenario.json", scenario());
    const Win10ForTheProgram win10;
    set_apps_light_theme(1);
    // While the replay waits, switch the user to dark mode and tell the program's window.
    std::atomic<bool> flipped{false};
    std::thread theme_flipper([&flipped] {
      for (int i = 0; i < 300; ++i) {
        if (HWND window = FindWindowW(L"DuvrelWindow", L"Duvrel")) {
          Sleep(2500);  // creation done and the replay inside its wait step
          set_apps_light_theme(0);
          SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0,
                              reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                              2000, nullptr);
          flipped = true;
          return;
        }
        Sleep(100);
      }
    });
    out.result =
        test::run_program(folder / "duvrel.exe",
                          {{L"DUVREL_STANDIN_RECORD", (folder / "record.jsonl").wstring()},
                           {L"DUVREL_STANDIN_SCENARIO", (folder / "scenario.json").wstring()}});
    theme_flipper.join();
    set_apps_light_theme(1);
    out.flipped = flipped.load();
    out.rec = test::read_record(folder / "record.jsonl");
    out.navigate = test::index_of(out.rec, "call", "ICoreWebView2.Navigate");
    return out;
  }();
  return run;
}

class Webview2HostRecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const RecordedRun& run = recorded_run();
    ASSERT_FALSE(run.result.timed_out);
    ASSERT_EQ(run.result.exit_code, 0u) << run.result.stderr_text;
    ASSERT_FALSE(run.rec.empty());
    ASSERT_GE(run.navigate, 0);
  }
  const std::vector<Json>& rec() const { return recorded_run().rec; }
  long navigate() const { return recorded_run().navigate; }
};

TEST_F(Webview2HostRecordedRun, TheEnvironmentIsMadeOnceWithTheProgramsOptions) {
  // The environment: an apartment-threaded caller, our arguments, language, version, folder.
  const std::vector<Json>& rec = this->rec();
  const long env = test::index_of(rec, "call", "CreateCoreWebView2EnvironmentWithOptions");
  ASSERT_GE(env, 0);
  const Json& environment = rec[env];
  EXPECT_EQ(environment["apartment"], "sta");
  EXPECT_EQ(environment["browserExecutableFolder"], nullptr);
  EXPECT_EQ(environment["userDataFolder"], narrow(local_app_data_folder()));
  const Json& options = environment["options"];
  EXPECT_EQ(options["AdditionalBrowserArguments"],
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(options["Language"], narrow(user_ui_language()));
  EXPECT_FALSE(narrow(user_ui_language()).empty());
  EXPECT_EQ(options["TargetCompatibleBrowserVersion"], "145.0.3800.47");
  EXPECT_EQ(options["AreBrowserExtensionsEnabled"], false);
  EXPECT_EQ(options["ReleaseChannels"], 15);
  EXPECT_EQ(options["CustomSchemeRegistrations"], Json::array());
  EXPECT_EQ(options["answers_versions"], Json::array({2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(options["has_identity"], true);
  EXPECT_EQ(test::entries_with(rec, "call", "CreateCoreWebView2EnvironmentWithOptions").size(), 1u);
}

TEST_F(Webview2HostRecordedRun, TheControllerIsNotPrivateAndTheSettingsAreSetInOrder) {
  const std::vector<Json>& rec = this->rec();
  const long in_private =
      test::index_of(rec, "call", "ICoreWebView2ControllerOptions.put_IsInPrivateModeEnabled");
  ASSERT_GE(in_private, 0);
  EXPECT_EQ(rec[in_private]["value"], false);

  // The settings, in order, and nothing else set on them (password saving untouched).
  std::vector<std::pair<std::string, bool>> settings;
  for (const Json& e : rec) {
    const std::string call = e.value("call", "");
    if (call.rfind("ICoreWebView2Settings", 0) == 0)
      settings.emplace_back(call, e["value"].get<bool>());
  }
  const std::vector<std::pair<std::string, bool>> expected_settings = {
      {"ICoreWebView2Settings.put_IsStatusBarEnabled", false},
      {"ICoreWebView2Settings.put_AreDefaultContextMenusEnabled", true},
      {"ICoreWebView2Settings.put_IsZoomControlEnabled", false},
      {"ICoreWebView2Settings.put_AreDevToolsEnabled", false},
      {"ICoreWebView2Settings.put_IsScriptEnabled", true},
      {"ICoreWebView2Settings4.put_IsGeneralAutofillEnabled", true},
      {"ICoreWebView2Settings5.put_IsPinchZoomEnabled", false},
      {"ICoreWebView2Settings6.put_IsSwipeNavigationEnabled", false},
      {"ICoreWebView2Settings9.put_IsNonClientRegionSupportEnabled", true},
  };
  EXPECT_EQ(settings, expected_settings);

  const long external_drop =
      test::index_of(rec, "call", "ICoreWebView2Controller4.put_AllowExternalDrop");
  ASSERT_GE(external_drop, 0);
  EXPECT_EQ(rec[external_drop]["value"], false);
}

TEST_F(Webview2HostRecordedRun, TheWindowsThemeReachesTheProfileBeforeTheStartAddress) {
  // The colour scheme of the window's theme (light here) before the navigation.
  const std::vector<Json>& rec = this->rec();
  EXPECT_EQ(rec[navigate()]["uri"], kService + "/home");
  const auto schemes =
      test::entries_with(rec, "call", "ICoreWebView2Profile.put_PreferredColorScheme");
  ASSERT_GE(schemes.size(), 1u);
  EXPECT_EQ(schemes.front()["value"], 1);
  EXPECT_LT(schemes.front()["seq"].get<long>(), rec[navigate()]["seq"].get<long>());
}

TEST_F(Webview2HostRecordedRun, TheRequestFiltersAndPageScriptsAreTheBridges) {
  const std::vector<Json>& rec = this->rec();
  // Filters for both schemes, all contexts, all source kinds.
  const auto filters = test::entries_with(
      rec, "call", "ICoreWebView2_22.AddWebResourceRequestedFilterWithRequestSourceKinds");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0]["uri"], "http://ipc.*");
  EXPECT_EQ(filters[1]["uri"], "http://duvrel.*");

  // The page scripts, exactly the bridge's, in order, message shim first.
  std::vector<std::string> scripts;
  for (const Json& e :
       test::entries_with(rec, "call", "ICoreWebView2.AddScriptToExecuteOnDocumentCreated")) {
    scripts.push_back(e["script"].get<std::string>());
  }
  ASSERT_EQ(scripts.size(), 8u);
  const std::string marker = "const invokeKey = \"";
  const size_t at = scripts[2].find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::string key = scripts[2].substr(at + marker.size(), 20);
  {
    // The program's assembly with the key it made.
    auto app = StartupAssembly::make(manifest::build_manifest(assets::AssetTable{}));
    ASSERT_TRUE(app->initialise_plugins());
    app->invoke_key = key;
    app->init_script = bridge::make_init_script(key);
    EXPECT_EQ(scripts,
              app->make_bridge(WebViewIdentity::of(app->manifest.windows.at(0)))->page_scripts());
  }
}

TEST_F(Webview2HostRecordedRun, EveryHandlerIsAddedBeforeTheNavigationAndRemovedOnce) {
  const std::vector<Json>& rec = this->rec();
  const long navigate = this->navigate();
  // Every add_, filter and script before the navigation.
  for (size_t i = 0; i < rec.size(); ++i) {
    const std::string call = rec[i].value("call", "");
    const bool is_add = call.find(".add_") != std::string::npos ||
                        call.find("AddScriptToExecuteOnDocumentCreated") != std::string::npos ||
                        call.find("AddWebResourceRequestedFilter") != std::string::npos;
    if (is_add && rec[i].value("replay", "").empty()) {
      // Handlers the host adds later would show up after the navigation.
      EXPECT_LT(static_cast<long>(i), navigate) << call;
    }
  }
  // The navigation events have a second handler: the first navigation's watchdog watches them
  // from the controller's completion on, with ProcessFailed and the environment's
  // BrowserProcessExited.
  const std::pair<const char*, size_t> adds[] = {
      {"ICoreWebView2.add_WindowCloseRequested", 1},
      {"ICoreWebView2.add_DocumentTitleChanged", 1},
      {"ICoreWebView2.add_ContentLoading", 1},
      {"ICoreWebView2.add_NavigationCompleted", 2},
      {"ICoreWebView2.add_NavigationStarting", 2},
      {"ICoreWebView2.add_NewWindowRequested", 1},
      {"ICoreWebView2_4.add_DownloadStarting", 1},
      {"ICoreWebView2.add_WebMessageReceived", 1},
      {"ICoreWebView2.add_WebResourceRequested", 1},
      {"ICoreWebView2.add_ProcessFailed", 1},
      {"ICoreWebView2Environment5.add_BrowserProcessExited", 1},
  };
  for (const auto& [add, times] : adds) {
    EXPECT_EQ(test::entries_with(rec, "call", add).size(), times) << add;
    const std::string remove =
        std::string(add).replace(std::string(add).find(".add_"), 5, ".remove_");
    EXPECT_EQ(test::entries_with(rec, "call", remove).size(), times) << remove;
  }
}

TEST_F(Webview2HostRecordedRun, TheWebViewIsShownAndFocusedAfterTheNavigation) {
  const std::vector<Json>& rec = this->rec();
  const long navigate = this->navigate();
  const long visible = test::index_of(rec, "call", "ICoreWebView2Controller.put_IsVisible");
  ASSERT_GE(visible, 0);
  EXPECT_GT(visible, navigate);
  EXPECT_EQ(rec[visible]["value"], true);
  EXPECT_GT(test::index_of(rec, "call", "ICoreWebView2Controller.MoveFocus"), visible);
}

TEST_F(Webview2HostRecordedRun, TheLocalOriginAnswersThePageAcrossOrigins) {
  const std::vector<Json>& rec = this->rec();
  const Json* local = replay_step(rec, 0);
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE((*local)["response"].is_object()) << local->dump();
  EXPECT_EQ((*local)["deferral"], "completed");
  EXPECT_EQ((*local)["response"]["status"], 200);
  EXPECT_EQ(header((*local)["response"], "Access-Control-Allow-Origin"), kService);
  EXPECT_NE((*local)["response"]["body"].get<std::string>().find("<title>Duvrel</title>"),
            std::string::npos);
}

TEST_F(Webview2HostRecordedRun, TheEndpointRefusesTheCommandAsThePermissionsSay) {
  const std::vector<Json>& rec = this->rec();
  const Json* endpoint = replay_step(rec, 1);
  ASSERT_NE(endpoint, nullptr);
  ASSERT_TRUE((*endpoint)["response"].is_object()) << endpoint->dump();
  EXPECT_EQ((*endpoint)["deferral"], "none");  // answered before the handler returned
  EXPECT_EQ((*endpoint)["response"]["status"], 200);
  EXPECT_EQ(header((*endpoint)["response"], "Duvrel-Reply-Status"), "error");
  EXPECT_NE((*endpoint)["response"]["body"].get<std::string>().find(
                "Command plugin:window|start_dragging not allowed by ACL"),
            std::string::npos);
}

TEST_F(Webview2HostRecordedRun, ARequestWithAWrongKeyIsHeldUnanswered) {
  const std::vector<Json>& rec = this->rec();
  const Json* wrong = replay_step(rec, 2);
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ((*wrong)["deferral"], "pending");
  EXPECT_EQ((*wrong)["response"], nullptr);
}

TEST_F(Webview2HostRecordedRun, APostedMessageIsAnsweredInItsDocument) {
  const std::vector<Json>& rec = this->rec();
  const Json* posted = replay_step(rec, 3);
  ASSERT_NE(posted, nullptr);
  ASSERT_EQ((*posted)["execute_script"].size(), 1u) << posted->dump();
  const std::string reply = (*posted)["execute_script"][0];
  EXPECT_NE(reply.find("runCallback"), std::string::npos) << reply;
  EXPECT_NE(reply.find("22"), std::string::npos) << reply;  // the error callback
}

TEST_F(Webview2HostRecordedRun, NewWindowsOpenNothingAndDownloadsSkipTheDialog) {
  const std::vector<Json>& rec = this->rec();
  const Json* new_window = replay_step(rec, 4);
  ASSERT_NE(new_window, nullptr);
  EXPECT_EQ((*new_window)["handled"], true) << new_window->dump();

  const Json* download = replay_step(rec, 5);
  ASSERT_NE(download, nullptr);
  EXPECT_EQ((*download)["handled"], true) << download->dump();
  EXPECT_EQ((*download)["cancel"], false);
  EXPECT_EQ((*download)["result_file_path"], "C:\\users\\standin\\Downloads\\notes.pdf");
}

TEST_F(Webview2HostRecordedRun, AThemeChangeReachesTheProfile) {
  const std::vector<Json>& rec = this->rec();
  // The theme change reached the profile as dark.
  EXPECT_TRUE(recorded_run().flipped);
  const auto later_schemes =
      test::entries_with(rec, "call", "ICoreWebView2Profile.put_PreferredColorScheme");
  ASSERT_GE(later_schemes.size(), 2u);
  EXPECT_EQ(later_schemes.back()["value"], 2);
}

TEST_F(Webview2HostRecordedRun, APagesWindowCloseClosesTheWindowAndTheWebViewWithIt) {
  const std::vector<Json>& rec = this->rec();
  // window.close(): the program closes its window as the user would; the web view ends with it
  // (its controller closed after the request) and the program ends with status 0 (SetUp),
  // before the replay would close the window itself.
  const Json* close = replay_step(rec, 7);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ((*close)["handlers"], 1);
  const long closed = test::index_of(rec, "call", "ICoreWebView2Controller.Close");
  ASSERT_GE(closed, 0);
  EXPECT_GT(rec[closed]["seq"].get<long>(), (*close)["seq"].get<long>());
  for (const Json& wm_close : test::entries_with(rec, "event", "wm_close")) {
    EXPECT_EQ(wm_close["window_exists"], false);
  }
}

Json endpoint_call(int callback, int error, const std::string& key = "{{invoke_key}}") {
  return {{"cmd", "plugin:window|start_dragging"},
          {"callback", callback},
          {"error", error},
          {"options", {{"customProtocolIpcBlocked", true}}},
          {"payload", Json::object()},
          {"__DUVREL_INVOKE_KEY__", key}};
}

// An iframe's posted messages reach the bridge through its frame, at any depth, and the reply
// runs in that frame and nowhere else; a destroyed frame's handlers are gone, and the top
// document is answered as before.
TEST_F(Webview2HostFlow, FrameMessagesAreAnsweredInTheirFrame) {
  Json steps = Json::array();
  steps.push_back({{"type", "frame_created"}, {"id", "a"}, {"name", "child"}});
  steps.push_back(
      {{"type", "frame_created"}, {"id", "b"}, {"parent", "a"}, {"name", "grandchild"}});
  steps.push_back({{"type", "frame_message"},
                   {"frame", "a"},
                   {"source", "https://embed.example/a"},
                   {"string", endpoint_call(31, 32).dump()}});
  steps.push_back({{"type", "frame_message"},
                   {"frame", "b"},
                   {"source", "https://embed.example/b"},
                   {"string", endpoint_call(41, 42).dump()}});
  steps.push_back({{"type", "frame_message"},
                   {"frame", "a"},
                   {"source", "https://embed.example/a"},
                   {"string", endpoint_call(51, 52, "00000000000000000000").dump()}});
  steps.push_back({{"type", "frame_destroyed"}, {"frame", "a"}});
  steps.push_back({{"type", "frame_message"},
                   {"frame", "a"},
                   {"source", "https://embed.example/a"},
                   {"string", endpoint_call(61, 62).dump()}});
  steps.push_back({{"type", "web_message"},
                   {"source", kService + "/home"},
                   {"string", endpoint_call(71, 72).dump()}});
  const test::RunResult result = run(Json{{"steps", steps}}.dump());
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();

  for (int step : {0, 1}) {
    const Json* created = replay_step(rec, step);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ((*created)["handlers"], 1) << created->dump();
    EXPECT_EQ((*created)["message_handlers"], 1) << created->dump();
    EXPECT_EQ((*created)["destroyed_handlers"], 1) << created->dump();
    EXPECT_EQ((*created)["frame_created_handlers"], 1) << created->dump();
  }
  for (auto [step, error_callback] : {std::pair{2, "32"}, std::pair{3, "42"}}) {
    const Json* posted = replay_step(rec, step);
    ASSERT_NE(posted, nullptr);
    ASSERT_EQ((*posted)["execute_script"].size(), 1u) << posted->dump();
    const std::string reply = (*posted)["execute_script"][0];
    EXPECT_NE(reply.find("runCallback"), std::string::npos) << reply;
    EXPECT_NE(reply.find(error_callback), std::string::npos) << reply;
    EXPECT_EQ((*posted)["top_execute_script"], Json::array()) << posted->dump();
  }
  const Json* wrong_key = replay_step(rec, 4);
  ASSERT_NE(wrong_key, nullptr);
  EXPECT_EQ((*wrong_key)["execute_script"], Json::array());

  const Json* destroyed = replay_step(rec, 5);
  ASSERT_NE(destroyed, nullptr);
  EXPECT_EQ((*destroyed)["message_handlers_left"], 0) << destroyed->dump();
  EXPECT_EQ((*destroyed)["frame_created_handlers_left"], 0) << destroyed->dump();
  EXPECT_EQ((*destroyed)["destroyed_handlers_left"], 0) << destroyed->dump();
  const Json* after_destroy = replay_step(rec, 6);
  ASSERT_NE(after_destroy, nullptr);
  EXPECT_EQ((*after_destroy)["handlers"], 0);

  const Json* top = replay_step(rec, 7);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ((*top)["execute_script"].size(), 1u) << top->dump();
  EXPECT_NE((*top)["execute_script"][0].get<std::string>().find("72"), std::string::npos);

  // Every frame handler added was taken off: "a" when it went, "b" with the web view.
  for (const char* add :
       {"ICoreWebView2Frame2.add_WebMessageReceived", "ICoreWebView2Frame.add_Destroyed",
        "ICoreWebView2Frame7.add_FrameCreated", "ICoreWebView2_4.add_FrameCreated"}) {
    const std::string remove =
        std::string(add).replace(std::string(add).find(".add_"), 5, ".remove_");
    EXPECT_EQ(test::entries_with(rec, "call", add).size(),
              test::entries_with(rec, "call", remove).size())
        << add;
    EXPECT_GE(test::entries_with(rec, "call", add).size(), 1u) << add;
  }
}

// Whatever fails while a request is answered, it ends with a response in place: a request let
// go without one would continue to the network with its invoke-key header.
TEST_F(Webview2HostFlow, EveryFailurePathAnswersAndNothingReachesTheNetwork) {
  const Json endpoint_headers = {{"Origin", kService},
                                 {"Content-Type", "application/json"},
                                 {"Duvrel-Callback", "11"},
                                 {"Duvrel-Error", "12"},
                                 {"Duvrel-Invoke-Key", "{{invoke_key}}"}};
  const Json endpoint = {{"type", "web_resource_request"},
                         {"uri", "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging"},
                         {"method", "POST"},
                         {"context", "fetch"},
                         {"headers", endpoint_headers},
                         {"body", "{}"},
                         {"deferral_timeout_ms", 2000}};
  const Json local = {{"type", "web_resource_request"},
                      {"uri", "http://duvrel.localhost/"},
                      {"headers", {{"Origin", kService}}},
                      {"deferral_timeout_ms", 2000}};
  struct Case {
    Json step;
    const char* fault;
  };
  const std::vector<Case> cases = {
      {endpoint, "get_request"},     {local, "get_request"},     {local, "get_deferral"},
      {endpoint, "create_response"}, {local, "create_response"}, {endpoint, "put_response"},
      {local, "put_response"},
  };
  Json steps = Json::array();
  for (const Case& c : cases) {
    Json step = c.step;
    step["fail"] = Json::array({c.fault});
    steps.push_back(step);
  }
  Json wrong_key = endpoint;
  wrong_key["headers"]["Duvrel-Invoke-Key"] = "00000000000000000000";
  wrong_key["deferral_timeout_ms"] = 300;
  wrong_key["fail"] = Json::array({"create_response"});
  steps.push_back(wrong_key);
  const test::RunResult result = run(Json{{"steps", steps}}.dump());
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": " + cases[i].fault);
    const Json* outcome = replay_step(rec, static_cast<int>(i));
    ASSERT_NE(outcome, nullptr);
    ASSERT_TRUE((*outcome)["response"].is_object()) << outcome->dump();
    EXPECT_NE((*outcome)["deferral"], "pending") << outcome->dump();
    EXPECT_EQ((*outcome)["response"]["status"], 500) << outcome->dump();
    // No cross-origin header: the page's fetch fails as it would on a network error.
    EXPECT_EQ(header((*outcome)["response"], "Access-Control-Allow-Origin"), "<absent>");
  }
  // A wrong key is still never answered.
  const Json* held = replay_step(rec, static_cast<int>(cases.size()));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ((*held)["deferral"], "pending");
  EXPECT_EQ((*held)["response"], nullptr);
}

// A page that floods the endpoint with a wrong key cannot make the host hold more than a few
// requests: the oldest end as failures, and a new top document ends the rest.
TEST_F(Webview2HostFlow, AFloodOfWrongKeyRequestsIsHeldToTheBound) {
  const Json wrong_headers = {{"Origin", kService},
                              {"Content-Type", "application/json"},
                              {"Duvrel-Callback", "11"},
                              {"Duvrel-Error", "12"},
                              {"Duvrel-Invoke-Key", "00000000000000000000"}};
  constexpr long long kFlood = 100000;
  Json steps = Json::array();
  steps.push_back({{"type", "flood"},
                   {"count", kFlood},
                   {"uri", "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging"},
                   {"headers", wrong_headers},
                   {"body", "{}"}});
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://duvrel.localhost/"},
                   {"headers", {{"Origin", kService}}}});
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging"},
                   {"method", "POST"},
                   {"context", "fetch"},
                   {"headers", wrong_headers},
                   {"body", "{}"},
                   {"deferral_timeout_ms", 200}});
  steps.push_back({{"type", "navigation"}, {"uri", kService + "/next"}});
  steps.push_back({{"type", "wait"}, {"ms", 200}});
  const test::RunResult result = run(Json{{"steps", steps}}.dump());
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();

  const Json* flood = replay_step(rec, 0);
  ASSERT_NE(flood, nullptr);
  constexpr long long kBound = 16;  // WebViewBridge::kMaxHeldRequests
  EXPECT_EQ((*flood)["deferrals_taken"], kFlood) << flood->dump();
  EXPECT_EQ((*flood)["held"], kBound) << flood->dump();
  EXPECT_EQ((*flood)["completed"], kFlood - kBound);
  EXPECT_EQ((*flood)["completed_with_response"], kFlood - kBound);
  EXPECT_EQ((*flood)["completed_statuses"], Json({{"500", kFlood - kBound}}));
  std::printf("flood of %lld wrong-key requests: working set %.1f MiB before, %.1f MiB after\n",
              kFlood, (*flood)["working_set_before"].get<double>() / 1048576.0,
              (*flood)["working_set_after"].get<double>() / 1048576.0);

  // The flood pushed out no local-origin request.
  const Json* page = replay_step(rec, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE((*page)["response"].is_object()) << page->dump();
  EXPECT_EQ((*page)["response"]["status"], 200);

  // Held until the top document changed, then ended as a failure.
  const Json* held = replay_step(rec, 2);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ((*held)["deferral"], "pending");
  const auto late = test::entries_with(rec, "replay", "late_completion");
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0]["step"], 2);
  ASSERT_TRUE(late[0]["response"].is_object()) << late[0].dump();
  EXPECT_EQ(late[0]["response"]["status"], 500);
  const auto navigations = test::entries_with(rec, "event", "navigation");
  ASSERT_FALSE(navigations.empty());
  EXPECT_EQ(navigations.back()["uri"], kService + "/next");
  EXPECT_GT(late[0]["seq"].get<long>(), navigations.back()["seq"].get<long>());
}

// The web view fills the window even when the window changes while WebView2 is still starting.
TEST_F(Webview2HostFlow, ResizesDuringASlowStartReachTheWebView) {
  std::atomic<bool> resized{false};
  std::thread resizer([&resized] {
    for (int i = 0; i < 300; ++i) {
      if (HWND window = FindWindowW(L"DuvrelWindow", L"Duvrel")) {
        Sleep(300);
        SetWindowPos(window, nullptr, 0, 0, 700, 650, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(200);
        ShowWindow(window, SW_MAXIMIZE);
        resized = true;
        return;
      }
      Sleep(50);
    }
  });
  const test::RunResult result = run(R"({"steps": [{"type": "wait", "ms": 300}]})",
                                     {{L"DUVREL_STANDIN_DELAY_ENVIRONMENT", L"2500"}});
  resizer.join();
  ASSERT_TRUE(resized.load());
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();
  ASSERT_EQ(test::entries_with(rec, "event", "environment_delayed").size(), 1u);
  const auto closing = test::entries_with(rec, "event", "wm_close");
  ASSERT_EQ(closing.size(), 1u);
  const Json& client = closing[0]["client"];
  ASSERT_TRUE(client.is_object()) << closing[0].dump();
  EXPECT_EQ(closing[0]["host_window"], client) << closing[0].dump();
  const auto bounds = test::entries_with(rec, "call", "ICoreWebView2Controller.put_Bounds");
  ASSERT_FALSE(bounds.empty());
  const Json& last = bounds.back()["bounds"];
  EXPECT_EQ(last["right"].get<int>() - last["left"].get<int>(), client["width"].get<int>());
  EXPECT_EQ(last["bottom"].get<int>() - last["top"].get<int>(), client["height"].get<int>());
}

// A runtime that offers only the first version of each interface: the host skips every later
// feature (controller options, later settings, profile colour scheme, external drop, downloads,
// source kinds) and still navigates and answers the page.
TEST_F(Webview2HostFlow, AFirstVersionRuntimeGetsOnlyFirstVersionCalls) {
  Json steps = Json::array();
  steps.push_back({{"type", "web_resource_request"},
                   {"uri", "http://duvrel.localhost/"},
                   {"headers", {{"Origin", kService}}}});
  const test::RunResult result =
      run(Json{{"steps", steps}}.dump(), {{L"DUVREL_STANDIN_FIRST_VERSIONS", L"1"}});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u) << result.stderr_text;
  const std::vector<Json> rec = record();

  std::vector<std::string> later_versions;
  for (const Json& e : rec) {
    const std::string call = e.value("call", "");
    const std::string interface_name = call.substr(0, call.find('.'));
    // Named after the interface that declares the method: a digit or "_N" marks a later version.
    const bool later = interface_name.find("ICoreWebView2_") == 0 ||
                       (interface_name.find("ICoreWebView2Settings") == 0 &&
                        interface_name != "ICoreWebView2Settings") ||
                       (interface_name.find("ICoreWebView2Controller") == 0 &&
                        interface_name != "ICoreWebView2Controller") ||
                       (interface_name.find("ICoreWebView2Environment") == 0 &&
                        interface_name != "ICoreWebView2Environment") ||
                       interface_name == "ICoreWebView2Profile" ||
                       interface_name.find("ICoreWebView2ControllerOptions") == 0;
    if (later) later_versions.push_back(call);
  }
  EXPECT_EQ(later_versions, std::vector<std::string>{});
  EXPECT_EQ(test::entries_with(rec, "call", "ICoreWebView2Environment.CreateCoreWebView2Controller")
                .size(),
            1u);
  const auto filters =
      test::entries_with(rec, "call", "ICoreWebView2.AddWebResourceRequestedFilter");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0]["uri"], "http://ipc.*");
  EXPECT_EQ(test::entries_with(rec, "call", "ICoreWebView2Settings.put_IsStatusBarEnabled").size(),
            1u);
  const long navigate = test::index_of(rec, "call", "ICoreWebView2.Navigate");
  ASSERT_GE(navigate, 0);
  EXPECT_EQ(rec[navigate]["uri"], kService + "/home");
  const Json* local = replay_step(rec, 0);
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE((*local)["response"].is_object()) << local->dump();
  EXPECT_EQ((*local)["response"]["status"], 200);
}

// A runtime that cannot make the environment ends start-up with its error, through fail-fast.
TEST_F(Webview2HostFlow, AFailedEnvironmentEndsStartUpWithTheWebView2Error) {
  const test::RunResult result =
      run(R"({"steps": []})", {{L"DUVREL_STANDIN_FAIL_ENVIRONMENT", L"80004005"}});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0xC0000409u);
  EXPECT_NE(result.stderr_text.find("Failed to setup app: runtime error: failed to create webview: "
                                    "WebView2 error: "),
            std::string::npos)
      << result.stderr_text;
}

}  // namespace
}  // namespace duvrel::shell::webview2
