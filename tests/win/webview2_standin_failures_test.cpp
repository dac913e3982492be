// The stand-in's process failures as a WebView2 host sees them, driven in this process through
// the SDK header: ProcessFailed's three arguments interfaces with everything the scenario gave,
// the failed frames as a collection, and the environment's BrowserProcessExited after the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin_webview.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;
using test::take;

constexpr char kScenario[] = R"({"steps": [
  {"type": "process_failed", "kind": "frame_render_exited", "reason": "integrity_failure",
   "exit_code": -1073740760, "description": "renderer", "module": "C:\\Shield\\hook64.dll",
   "frames": [{"name": "ad", "source": "https://ads.example/", "id": 7},
              {"name": "", "source": "https://ads.example/inner", "id": 9}]},
  {"type": "process_failed", "kind": "render_unresponsive", "reason": "unresponsive",
   "repeat": 3, "interval_ms": 50},
  {"type": "process_failed", "kind": "browser_exited", "reason": "terminated"}
], "close_window_at_end": false})";

struct Failure {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  COREWEBVIEW2_PROCESS_FAILED_REASON reason{};
  int exit_code = 0;
  std::wstring description, module;
  std::vector<std::pair<std::wstring, std::wstring>> frames;  // name, source
  UINT32 first_frame_id = 0;
};

Failure read(ICoreWebView2ProcessFailedEventArgs* args) {
  Failure f;
  args->get_ProcessFailedKind(&f.kind);
  ComPtr<ICoreWebView2ProcessFailedEventArgs3> args3;
  EXPECT_EQ(args->QueryInterface(IID_PPV_ARGS(&args3)), S_OK);
  if (!args3) return f;
  args3->get_Reason(&f.reason);
  args3->get_ExitCode(&f.exit_code);
  LPWSTR text = nullptr;
  args3->get_ProcessDescription(&text);
  f.description = take(text);
  args3->get_FailureSourceModulePath(&text);
  f.module = take(text);
  ComPtr<ICoreWebView2FrameInfoCollection> frames;
  ComPtr<ICoreWebView2FrameInfoCollectionIterator> it;
  if (FAILED(args3->get_FrameInfosForFailedProcess(&frames)) || FAILED(frames->GetIterator(&it))) {
    return f;
  }
  for (BOOL has = FALSE; SUCCEEDED(it->get_HasCurrent(&has)) && has; it->MoveNext(&has)) {
    ComPtr<ICoreWebView2FrameInfo> frame;
    it->GetCurrent(&frame);
    LPWSTR name = nullptr, source = nullptr;
    frame->get_Name(&name);
    frame->get_Source(&source);
    f.frames.emplace_back(take(name), take(source));
    ComPtr<ICoreWebView2FrameInfo2> frame2;
    if (f.frames.size() == 1 && SUCCEEDED(frame.As(&frame2)))
      frame2->get_FrameId(&f.first_frame_id);
  }
  return f;
}

TEST(Webview2StandinFailures, RaisesWhatTheScenarioSaysWithEveryArgument) {
  test::ScratchFolder folder;
  folder.write("scenario.json", kScenario);
  // A copy of its own: the stand-in reads its settings once, when it loads.
  folder.put(test::standin_dll());
  HWND window = CreateWindowExW(0, L"STATIC", L"stand-in failures", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  test::StandinWebView made;
  ASSERT_NO_FATAL_FAILURE(
      test::make_standin_webview(folder / "WebView2Loader.dll", folder.path(), window, made));
  ComPtr<ICoreWebView2Environment>& environment = made.environment;
  ComPtr<ICoreWebView2>& webview = made.webview;
  ComPtr<ICoreWebView2Controller>& controller = made.controller;

  std::vector<Failure> failures;
  EventRegistrationToken failed_token{};
  ASSERT_EQ(
      webview->add_ProcessFailed(make_handler<ICoreWebView2ProcessFailedEventHandler>(
                                     [&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
                                       failures.push_back(read(a));
                                       return S_OK;
                                     })
                                     .Get(),
                                 &failed_token),
      S_OK);
  ComPtr<ICoreWebView2Environment5> environment5;
  ASSERT_EQ(environment.As(&environment5), S_OK);
  std::vector<COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND> exits;
  EventRegistrationToken exited_token{};
  ASSERT_EQ(environment5->add_BrowserProcessExited(
                make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
                    [&](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs* a) {
                      COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind{};
                      a->get_BrowserProcessExitKind(&kind);
                      exits.push_back(kind);
                      return S_OK;
                    })
                    .Get(),
                &exited_token),
            S_OK);

  // The replay starts with the first navigation.
  ASSERT_EQ(webview->Navigate(L"https://app.example.com/"), S_OK);
  static bool timed_out = false;
  const UINT_PTR timer =
      SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { timed_out = true; });
  ASSERT_TRUE(pump_messages_until([&] { return timed_out || !exits.empty(); }));
  KillTimer(nullptr, timer);
  ASSERT_FALSE(timed_out);

  ASSERT_EQ(failures.size(), 5u);
  const Failure& frame = failures[0];
  EXPECT_EQ(frame.kind, COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
  EXPECT_EQ(frame.reason, COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE);
  EXPECT_EQ(frame.exit_code, -1073740760);
  EXPECT_EQ(frame.description, L"renderer");
  EXPECT_EQ(frame.module, L"C:\\Shield\\hook64.dll");
  const std::vector<std::pair<std::wstring, std::wstring>> frames = {
      {L"ad", L"https://ads.example/"}, {L"", L"https://ads.example/inner"}};
  EXPECT_EQ(frame.frames, frames);
  EXPECT_EQ(frame.first_frame_id, 7u);
  // Repeated as asked, with defaults for what the step left out.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(failures[i].kind, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    EXPECT_EQ(failures[i].exit_code, 1);
    EXPECT_TRUE(failures[i].frames.empty());
    EXPECT_TRUE(failures[i].module.empty());
  }
  EXPECT_EQ(failures[4].kind, COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  EXPECT_EQ(failures[4].reason, COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED);
  EXPECT_EQ(exits, std::vector<COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND>{
                       COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED});

  // The record pairs each registration's token with its removal.
  webview->remove_ProcessFailed(failed_token);
  environment5->remove_BrowserProcessExited(exited_token);
  const std::vector<Json> rec = test::read_record(folder / "record.jsonl");
  const auto added = test::entries_with(rec, "call", "ICoreWebView2.add_ProcessFailed");
  const auto removed = test::entries_with(rec, "call", "ICoreWebView2.remove_ProcessFailed");
  ASSERT_EQ(added.size(), 1u);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(added[0]["token"], removed[0]["token"]);
  EXPECT_EQ(test::entries_with(rec, "event", "process_failed").size(), 5u);
  controller->Close();
  DestroyWindow(window);
}

}  // namespace
}  // namespace duvrel::shell::webview2
