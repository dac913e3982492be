// The engine of the Chromium-backed runtime: the stand-in's WebView2 objects with a real browser
// behind them, reached over the relay (relay_link.h). One page per process, as the program has
// one web view:
//   - the page is a browser tab attached with its own DevTools session; every cross-site iframe
//     gets a session of its own (auto-attach), and each session gets, before any of the page's
//     scripts, the engine's message entry (window.chrome.webview.postMessage) and then the
//     program's document-created scripts in the order it added them;
//   - every document request and every request a web-resource filter or a served folder names is
//     paused (Fetch): top documents raise NavigationStarting (a cancel aborts them), filtered
//     ones raise WebResourceRequested and wait for the handler's deferral; the program's response
//     is what the page gets, no response lets the request go on (to a served folder or the
//     network);
//   - messages posted from the top document come through the web view, each iframe's through
//     its frame object; ExecuteScript runs in the document it was asked for;
//   - the page's pixels arrive as screencast frames and are painted into the web view's child
//     window, whose mouse input goes back to the page;
//   - a renderer's end (Target.targetCrashed) raises ProcessFailed for the page or the frame it
//     ran, and the browser's end ProcessFailed and the environment's BrowserProcessExited; the
//     next environment starts a new companion and browser (page_failures.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "devtools.h"
#include "devtools/frame_map.h"
#include "screen_view.h"
#include "webview2_runtime/objects/controller.h"
#include "webview2_runtime/objects/engine.h"
#include "webview2_runtime/objects/frames.h"

namespace duvrel::chromium_runtime {

using devtools::array_member;
using devtools::bool_member;
using devtools::integer_member;
using devtools::member;
using devtools::object_member;
using devtools::string_member;
using standin::ComPtr;
using standin::Controller;
using standin::Frame;
using standin::Webview;

class ChromiumEngine final : public standin::Engine {
 public:
  void start(Done done) override;
  void create_page(ComPtr<Controller> controller, Done done) override;
  void navigate(Webview& webview, const std::wstring& uri) override;
  HRESULT execute_script(Webview* webview, Frame* frame, const std::wstring& script,
                         ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) override;
  void scripts_changed(Webview& webview) override;
  void filters_changed(Webview& webview) override;
  void settings_changed() override;
  void bounds_changed(Controller& controller) override;
  void visibility_changed(Controller& controller) override;
  void closed(Webview& webview) override;
  void reload(Webview& webview) override;

 private:
  struct Session {
    std::string target_id;
    std::map<std::wstring, std::string> scripts;  // the program's script id -> DevTools id
    bool ready = false;
  };
  struct FrameEntry {
    ComPtr<Frame> frame;
    std::string parent;
  };

  // --- sessions and navigation (chromium_engine.cpp) ---
  void on_event(const std::string& session, const std::string& method, const Json& params);
  void set_up_session(const std::string& session, bool top, std::function<void()> ready);
  void sync_scripts(const std::string& session);
  void apply_settings();
  void apply_bounds();
  void on_frame_navigated(const std::string& session, const Json& frame);
  void on_console(const std::string& session, const std::string& line);

  // --- processes that end (page_failures.cpp) ---
  void on_target_crashed(const Json& params);
  void on_browser_gone(const DevTools::BrowserExit& exit);
  void forget_page();

  // --- frames, contexts, messages (page_frames.cpp) ---
  void on_frame_attached(const std::string& frame_id, const std::string& parent_id);
  void on_frame_detached(const std::string& frame_id);
  void destroy_child_frames();
  void on_binding_called(const std::string& session, const Json& params);
  void evaluate(const std::string& frame_id, const std::wstring& script,
                ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler);

  // --- requests (page_requests.cpp) ---
  void update_interception();
  void on_request_paused(const Json& params);
  void pass_on(const std::string& request_id, const std::string& url, const std::string& method);
  void fulfill(const std::string& request_id, std::int64_t status, const std::string& reason,
               const Json& headers, const std::string& body_base64);

  // --- downloads (page_downloads.cpp) ---
  void start_downloads();
  void on_download_begins(const Json& params);
  void on_download_progress(const Json& params);

  // --- pixels and input (page_screen.cpp) ---
  void start_screen();
  void start_screencast();
  void screen_moved();
  void on_screencast_frame(const std::string& session, const Json& params);
  void on_mouse(const MouseEvent& event);

  std::unique_ptr<DevTools> devtools_;
  ComPtr<Webview> webview_;
  ComPtr<Controller> controller_;
  std::string page_target_;  // also the id of the top frame
  std::string page_session_;
  std::unordered_map<std::string, Session> sessions_;
  devtools::FrameMap contexts_;  // frames' contexts and URLs, from the sessions' events
  std::unordered_map<std::string, FrameEntry> frames_;
  UINT64 navigation_ = 0;  // the top navigation under way
  UINT64 loading_ = 0;     // the committed one whose load has not finished
  std::unique_ptr<ScreenView> screen_;
  std::wstring download_folder_;
  std::unordered_map<std::string, std::wstring> download_targets_;  // guid -> where it goes
  bool closed_ = false;
  bool repaint_pending_ = false;  // the page's renderer went; the next frame paints it again
};

}  // namespace duvrel::chromium_runtime
