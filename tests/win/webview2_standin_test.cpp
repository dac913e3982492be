// The stand-in runtime's replay, driven in this process through the SDK header and our handler
// template: each kind of scenario step reaches the handlers, and what they answer is recorded.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <functional>
#include <utility>

#include "standin_webview.h"

namespace duvrel::shell::webview2 {
namespace {

using test::Json;
using test::take;

constexpr char kScenario[] = R"({"steps": [
  {"type": "web_resource_request", "uri": "http://duvrel.localhost/page?x=1", "method": "POST",
   "headers": {"Origin": "https://app.example.com", "X-Test": "1"}, "body": "abc", "context": "fetch"},
  {"type": "web_resource_request", "uri": "http://duvrel.localhost/later"},
  {"type": "web_resource_request", "uri": "http://duvrel.localhost/never", "deferral_timeout_ms": 300},
  {"type": "web_resource_request", "uri": "https://elsewhere.example/"},
  {"type": "web_resource_request", "uri": "http://duvrel.localhost/worker", "source_kind": "service_worker"},
  {"type": "web_resource_request", "uri": "http://ipc.localhost/cmd", "source_kind": "service_worker"},
  {"type": "web_message", "source": "https://app.example.com/home", "string": "ping"},
  {"type": "web_message", "source": "https://app.example.com/home", "json": "{\"a\":1}"},
  {"type": "navigation", "uri": "https://app.example.com/blocked"},
  {"type": "new_window", "uri": "https://popup.example/"},
  {"type": "download", "uri": "https://app.example.com/file.zip", "result_file_path": "C:\\d\\file.zip"},
  {"type": "permission", "uri": "https://app.example.com/", "kind": 6},
  {"type": "document_title", "title": "New title"},
  {"type": "close_request"},
  {"type": "navigation", "uri": "https://app.example.com/down", "fails": 11}
]})";

LRESULT CALLBACK test_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(Webview2Standin, ReplaysEveryKindOfStepIntoTheHandlersAndRecordsTheirAnswers) {
  test::ScratchFolder folder;
  folder.write("scenario.json", kScenario);
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = test_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DuvrelStandinTest";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"stand-in test", WS_OVERLAPPEDWINDOW, 0, 0,
                                300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  test::StandinWebView made;
  ASSERT_NO_FATAL_FAILURE(
      test::make_standin_webview(test::standin_dll(), folder.path(), window, made));
  ComPtr<ICoreWebView2Environment>& environment = made.environment;
  ComPtr<ICoreWebView2>& webview = made.webview;
  ComPtr<ICoreWebView2Controller>& controller = made.controller;
  ComPtr<ICoreWebView2_22> webview22;
  ASSERT_EQ(webview.As(&webview22), S_OK);

  // Requests: the local origin (document filter) and the endpoint (every source kind).
  ASSERT_EQ(webview->AddWebResourceRequestedFilter(L"http://duvrel.*",
                                                   COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
  ASSERT_EQ(webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://ipc.*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL),
            S_OK);
  std::vector<std::wstring> seen_bodies;
  std::function<void()> later;         // runs once the handler has returned
  ComPtr<ICoreWebView2Deferral> held;  // the request that is never answered
  EventRegistrationToken token{};
  ASSERT_EQ(webview->add_WebResourceRequested(
                make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
                    [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                      ComPtr<ICoreWebView2WebResourceRequest> request;
                      args->get_Request(&request);
                      LPWSTR uri_text = nullptr;
                      request->get_Uri(&uri_text);
                      const std::wstring uri = take(uri_text);
                      auto respond = [&](int status, const char* body, const wchar_t* headers) {
                        ComPtr<ICoreWebView2WebResourceResponse> response;
                        ComPtr<IStream> stream = adopt(SHCreateMemStream(
                            reinterpret_cast<const BYTE*>(body), static_cast<UINT>(strlen(body))));
                        environment->CreateWebResourceResponse(stream.Get(), status, L"Reason",
                                                               headers, &response);
                        args->put_Response(response.Get());
                      };
                      if (uri.find(L"/page") != std::wstring::npos) {
                        ComPtr<IStream> content;
                        request->get_Content(&content);
                        char buffer[16] = {};
                        ULONG got = 0;
                        if (content) content->Read(buffer, sizeof buffer, &got);
                        seen_bodies.emplace_back(buffer, buffer + got);
                        respond(200, "hello", L"Content-Type: text/plain\r\nX-A: 1");
                      } else if (uri.find(L"/later") != std::wstring::npos) {
                        // Answered after the handler returned, as the local origin does.
                        ComPtr<ICoreWebView2Deferral> deferral;
                        args->GetDeferral(&deferral);
                        ComPtr<ICoreWebView2WebResourceRequestedEventArgs> kept(args);
                        ComPtr<ICoreWebView2Environment> env = environment;
                        later = [kept, deferral, env] {
                          ComPtr<ICoreWebView2WebResourceResponse> response;
                          env->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"",
                                                         &response);
                          kept->put_Response(response.Get());
                          deferral->Complete();
                        };
                      } else if (uri.find(L"/never") != std::wstring::npos) {
                        args->GetDeferral(&held);
                      } else {
                        respond(200, "ipc", L"");
                      }
                      return S_OK;
                    })
                    .Get(),
                &token),
            S_OK);

  // Messages: answered with a script, as the message channel does.
  ASSERT_EQ(webview->add_WebMessageReceived(
                make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                    [&](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
                      LPWSTR text = nullptr;
                      if (SUCCEEDED(args->TryGetWebMessageAsString(&text))) {
                        sender->ExecuteScript((L"pong('" + take(text) + L"')").c_str(), nullptr);
                      } else {
                        LPWSTR json = nullptr;
                        args->get_WebMessageAsJson(&json);
                        sender->ExecuteScript((L"json " + take(json)).c_str(), nullptr);
                      }
                      return S_OK;
                    })
                    .Get(),
                &token),
            S_OK);
  ASSERT_EQ(webview->add_NavigationStarting(
                make_handler<ICoreWebView2NavigationStartingEventHandler>(
                    [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                      LPWSTR uri = nullptr;
                      args->get_Uri(&uri);
                      if (take(uri).find(L"/blocked") != std::wstring::npos) args->put_Cancel(TRUE);
                      return S_OK;
                    })
                    .Get(),
                &token),
            S_OK);
  ASSERT_EQ(webview->add_NewWindowRequested(
                make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                    [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                      return args->put_Handled(TRUE);
                    })
                    .Get(),
                &token),
            S_OK);
  ComPtr<ICoreWebView2_4> webview4;
  ASSERT_EQ(webview.As(&webview4), S_OK);
  ASSERT_EQ(webview4->add_DownloadStarting(
                make_handler<ICoreWebView2DownloadStartingEventHandler>(
                    [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                      LPWSTR path = nullptr;
                      args->get_ResultFilePath(&path);
                      args->put_ResultFilePath(take(path).c_str());
                      return args->put_Handled(TRUE);
                    })
                    .Get(),
                &token),
            S_OK);
  ASSERT_EQ(webview->add_PermissionRequested(
                make_handler<ICoreWebView2PermissionRequestedEventHandler>(
                    [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                      return args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
                    })
                    .Get(),
                &token),
            S_OK);
  std::wstring title;
  ASSERT_EQ(
      webview->add_DocumentTitleChanged(
          make_handler<ICoreWebView2DocumentTitleChangedEventHandler>([&](ICoreWebView2* sender,
                                                                          IUnknown*) {
            LPWSTR text = nullptr;
            sender->get_DocumentTitle(&text);
            title = take(text);
            return S_OK;
          }).Get(),
          &token),
      S_OK);
  std::vector<std::pair<BOOL, COREWEBVIEW2_WEB_ERROR_STATUS>> completions;
  ASSERT_EQ(webview->add_NavigationCompleted(
                make_handler<ICoreWebView2NavigationCompletedEventHandler>(
                    [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                      BOOL success = FALSE;
                      COREWEBVIEW2_WEB_ERROR_STATUS status{};
                      args->get_IsSuccess(&success);
                      args->get_WebErrorStatus(&status);
                      completions.emplace_back(success, status);
                      return S_OK;
                    })
                    .Get(),
                &token),
            S_OK);
  int close_requests = 0;
  ASSERT_EQ(webview->add_WindowCloseRequested(
                make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([&](ICoreWebView2*,
                                                                                IUnknown*) {
                  return ++close_requests, S_OK;
                }).Get(),
                &token),
            S_OK);

  // The replay starts after the first navigation and closes the window at its end.
  ASSERT_EQ(webview->Navigate(L"https://app.example.com/home"), S_OK);
  ASSERT_TRUE(pump_messages_until([&] {
    if (later) std::exchange(later, nullptr)();
    return !IsWindow(window);
  }));
  controller->Close();

  const std::vector<Json> rec = test::read_record(folder / "record.jsonl");
  std::vector<Json> steps(15);
  for (const Json& e : rec) {
    if (e.contains("replay") && e.contains("step") && e["replay"] != "late_completion") {
      steps.at(e["step"].get<size_t>()) = e;
    }
  }
  // Answered at once, with the request's body read by the handler.
  EXPECT_EQ(steps[0]["intercepted"], true);
  EXPECT_EQ(steps[0]["deferral"], "none");
  EXPECT_EQ(steps[0]["response"]["status"], 200);
  EXPECT_EQ(steps[0]["response"]["body"], "hello");
  EXPECT_EQ(steps[0]["response"]["headers"],
            Json::parse(R"([["Content-Type","text/plain"],["X-A","1"]])"));
  ASSERT_EQ(seen_bodies.size(), 1u);
  EXPECT_EQ(seen_bodies[0], L"abc");
  // Answered later through the deferral.
  EXPECT_EQ(steps[1]["deferral"], "completed");
  EXPECT_EQ(steps[1]["response"]["status"], 404);
  // Never answered: the step gives up, the request stays unanswered.
  EXPECT_EQ(steps[2]["deferral"], "pending");
  EXPECT_TRUE(steps[2]["response"].is_null());
  // Outside every filter, and a worker request under a document-only filter: not intercepted.
  EXPECT_EQ(steps[3]["intercepted"], false);
  EXPECT_EQ(steps[4]["intercepted"], false);
  EXPECT_EQ(steps[5]["intercepted"], true);
  EXPECT_EQ(steps[5]["response"]["body"], "ipc");
  // Messages, string and JSON, with the scripts run in answer.
  EXPECT_EQ(steps[6]["execute_script"], Json::parse(R"j(["pong('ping')"])j"));
  EXPECT_EQ(steps[7]["execute_script"], Json::parse(R"(["json {\"a\":1}"])"));
  EXPECT_EQ(steps[8]["cancelled"], true);
  EXPECT_EQ(steps[9]["handled"], true);
  EXPECT_EQ(steps[9]["new_window_set"], false);
  EXPECT_EQ(steps[10]["handled"], true);
  EXPECT_EQ(steps[10]["cancel"], false);
  EXPECT_EQ(steps[10]["result_file_path"], "C:\\d\\file.zip");
  EXPECT_EQ(steps[11]["state"], COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_EQ(title, L"New title");
  EXPECT_EQ(steps[13]["handlers"], 1);
  EXPECT_EQ(close_requests, 1);
  // The start (success), the cancelled one, and the one that fails with the scenario's status.
  using Completion = std::pair<BOOL, COREWEBVIEW2_WEB_ERROR_STATUS>;
  EXPECT_EQ(completions,
            (std::vector<Completion>{{TRUE, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN},
                                     {FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED},
                                     {FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED}}));
  EXPECT_EQ(steps[14]["cancelled"], false);
  EXPECT_EQ(test::index_of(rec, "replay", "end") >= 0, true);
  EXPECT_GE(test::index_of(rec, "event", "wm_close"), 0);
  // Every ExecuteScript the handlers made is also in the record as a call.
  EXPECT_EQ(test::entries_with(rec, "call", "ICoreWebView2.ExecuteScript").size(), 2u);
}

}  // namespace
}  // namespace duvrel::shell::webview2
