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
//     window, whose mouse and keyboard input go back to the page; the browser's own keys
//     (reload, zoom) are carried out here, as the program's settings allow (page_keys.cpp);
//   - a top document that fails, however its navigation began, ends with an unsuccessful
//     NavigationCompleted; a switch file takes the served origins offline (page_network.cpp);
//   - a renderer's end (Target.targetCrashed) raises ProcessFailed for the page or the frame it
//     ran, and the browser's end ProcessFailed, a failed controller creation when one was under
//     way, and BrowserProcessExited on every environment made from that browser; the next
//     environment starts a new companion and browser (page_failures.cpp);
//   - a page whose renderer stops answering raises ProcessFailed as unresponsive, again every
//     few seconds while it lasts (page_hangs.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "devtools.h"
#include "devtools/frame_map.h"
#include "keyboard_input.h"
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
  void warm_up() override;
  void start(const std::wstring& data_folder, Done done) override;
  void environment_created(ICoreWebView2Environment* environment) override;
  void create_page(ComPtr<Controller> controller, Done done) override;
  void navigate(Webview& webview, const std::wstring& uri) override;
  HRESULT navigate_to_string(Webview& webview, const std::wstring& html) override;
  HRESULT go(Webview& webview, int step) override;
  HRESULT post_web_message(Webview& webview, const std::wstring& message, bool is_text) override;
  HRESULT execute_script(Webview* webview, Frame* frame, const std::wstring& script,
                         ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) override;
  void scripts_changed(Webview& webview) override;
  void filters_changed(Webview& webview) override;
  void settings_changed() override;
  void bounds_changed(Controller& controller) override;
  void visibility_changed(Controller& controller) override;
  void move_focus(Controller& controller, COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  void closed(Webview& webview) override;
  void reload(Webview& webview) override;

 private:
  // A document-created script as one session has it. Until the browser has answered the add
  // there is no identifier to remove it by: a removal meanwhile is held and sent with the answer.
  struct SessionScript {
    std::string identifier;  // the browser's; empty until the add is answered
    bool removed = false;    // the program removed it before the answer
  };
  struct Session {
    std::string target_id;
    std::map<std::wstring, SessionScript> scripts;  // by the program's script id
    bool ready = false;
  };
  struct FrameEntry {
    ComPtr<Frame> frame;
    std::string parent;
  };

  // --- start-up: the browser and the first tab (page_start.cpp) ---
  // Where the browser's start stands: begun at the program's first call, it ends on a thread of
  // its own, which hands the link over once start() waits for it.
  struct LinkStart {
    std::wstring data_folder;  // the user data folder whose profile the browser uses
    std::mutex mutex;
    bool finished = false;
    bool awaited = false;  // start() waits: the opening thread posts the outcome
    std::unique_ptr<RelayLink> link;
    std::string error;
    bool profile_in_use = false;
  };
  void open_link(const std::wstring& data_folder);
  void link_opened();
  void open_first_tab();
  void adopt_first_tab(const std::string& session, const std::string& target);
  void first_tab_ready(HRESULT hr);
  void finish_page(Done done);

  // --- sessions and navigation (chromium_engine.cpp) ---
  void on_event(const std::string& session, const std::string& method, const Json& params);
  void set_up_session(const std::string& session, bool top, std::function<void()> ready);
  void sync_scripts(const std::string& session);
  void apply_settings();
  void apply_bounds();
  void on_frame_navigated(const std::string& session, const Json& frame);
  // The browser's history, then `then`.
  void refresh_history(std::function<void()> then = {});
  void on_console(const std::string& session, const std::string& line);
  void on_window_close_requested(bool tab_gone);

  // --- processes that end (page_failures.cpp) ---
  void on_target_crashed(const Json& params);
  void on_browser_gone(const DevTools::BrowserExit& exit);
  void forget_page();

  // --- a page that stops answering (page_hangs.cpp) ---
  struct Probe {
    unsigned epoch = 0;  // a stopped or restarted probe's timers find another epoch
    bool outstanding = false;
    ULONGLONG sent = 0;      // when the unanswered round trip was sent
    ULONGLONG reported = 0;  // when its hang was last reported (0: not yet)
  };
  void start_probe();
  void stop_probe();
  void probe_tick(unsigned epoch);

  // --- frames, contexts, messages (page_frames.cpp) ---
  void on_frame_attached(const std::string& frame_id, const std::string& parent_id);
  void on_frame_detached(const std::string& frame_id);
  void destroy_child_frames();
  void on_binding_called(const std::string& session, const Json& params);
  void evaluate(const std::string& frame_id, const std::wstring& script,
                ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler);

  // --- titles and permission requests the document script tells (page_signals.cpp) ---
  static std::string signal_script();
  void on_signal(const std::string& session, const Json& params);

  // --- requests (page_requests.cpp) ---
  void update_interception();
  void on_request_paused(const Json& params);
  void pass_on(const std::string& request_id, const std::string& url, const std::string& method);
  void fulfill(const std::string& request_id, std::int64_t status, const std::string& reason,
               const Json& headers, const std::string& body_base64);

  // --- failed navigations and the offline switch (page_network.cpp) ---
  void start_network(const std::string& session);
  void emulate_offline(const std::string& session);
  void watch_offline();
  bool fail_if_offline(const std::string& request_id, const std::string& url);
  void follow_document(const Json& paused, UINT64 navigation, const std::string& url);
  void on_loading_ended(const std::string& method, const Json& params);
  // --- test hooks: served requests made to fail, scripts run from a file (test_hooks.cpp) ---
  bool serve_fault(const std::string& request_id, const std::string& url);
  // Runs the text of DUVREL_CHROMIUM_EVALUATE's file in the top document whenever it appears.
  void watch_evaluate_file();

  // --- downloads (page_downloads.cpp) ---
  void start_downloads();
  void remove_download_folder();
  void on_download_begins(const Json& params);
  void on_download_progress(const Json& params);

  // --- pixels and input (page_screen.cpp) ---
  void start_screen();
  void start_screencast();
  void screen_moved();
  void on_screencast_frame(const std::string& session, const Json& params);
  void on_lifecycle(const std::string& session, const Json& params);
  void on_mouse(const MouseEvent& event);

  // --- keyboard, focus and the browser's own keys (page_keys.cpp) ---
  void start_keyboard();
  bool on_key(const KeyStroke& stroke);
  void on_character(const std::string& text, const devtools::WindowsKey& key, bool system);
  void on_insert_text(const std::string& text);
  void on_focus(bool focused);
  // Ctrl with the wheel, when zoom control is on: true when it zoomed.
  bool zoom_by_wheel(const MouseEvent& event);
  bool zoom_control() const;
  bool browser_accelerators() const;

  std::shared_ptr<LinkStart> link_start_;
  std::vector<Done> starts_;  // start()s waiting for the browser
  // The first tab is made as soon as the browser is there, before the program asks for it.
  std::optional<HRESULT> first_tab_;  // its outcome, once known
  Done page_waiting_;                 // create_page's, until then
  std::unique_ptr<DevTools> devtools_;
  ComPtr<Webview> webview_;
  ComPtr<Controller> controller_;
  std::string page_target_;  // also the id of the top frame
  std::string page_session_;
  std::unordered_map<std::string, Session> sessions_;
  devtools::FrameMap contexts_;  // frames' contexts and URLs, from the sessions' events
  std::unordered_map<std::string, FrameEntry> frames_;
  UINT64 navigation_ = 0;  // the top navigation under way
  // A top document whose NavigationStarting the engine raised itself (a NavigateToString's data:
  // address, a history entry's), until it commits: its request, if it pauses, begins nothing new.
  std::string expected_document_;
  struct History {
    std::vector<std::int64_t> entries;  // the browser's entry ids, oldest first
    std::vector<std::string> urls;
    std::int64_t current = -1;
  } history_;
  UINT64 loading_ = 0;  // the committed one whose load has not finished
  // Top documents' requests by network id, with their navigations and first addresses.
  std::unordered_map<std::string, std::pair<UINT64, std::string>> followed_documents_;
  bool offline_ = false;  // the offline switch's file exists
  bool offline_watch_ = false;
  bool evaluate_watch_ = false;
  // Before the view: it sees the view's messages to the end.
  std::unique_ptr<KeyboardInput> keyboard_;
  std::unique_ptr<ScreenView> screen_;
  bool program_document_ = false;  // a document of the program's navigations has committed
  bool page_painted_ = false;      // and has painted: its frames are shown
  std::string held_frame_;         // until then, its newest frame (base64)
  struct Metrics {
    long width = 0, height = 0;  // CSS pixels
    double scale = 0;
  } applied_;  // the page's metrics as last sent
  std::wstring download_folder_;
  std::unordered_map<std::string, std::wstring> download_targets_;  // guid -> where it goes
  // The environments made from the current browser: its end is told to each.
  std::vector<ComPtr<ICoreWebView2Environment>> environments_;
  Probe probe_;
  bool closed_ = false;
  bool document_titled_ = false;  // the top document has a title of its own
  std::wstring address_title_;    // the browser's title for it without one
  bool close_requested_ = false;  // the page asked to close its window; the program was told
  bool repaint_pending_ = false;  // the page's renderer went; the next frame paints it again
};

}  // namespace duvrel::chromium_runtime
