// The WebView2 web view of one application window: creates it through the loader and the SDK
// header, routes its events to the engine-neutral bridge and the shell, and keeps it sized to the
// window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "manifest/manifest.h"
#include "net/http.h"
#include "shell/data_folder_choice.h"
#include "shell/engine_bridge.h"
#include "shell/recovery_policy.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/event_tokens.h"
#include "shell/win32/webview2/frame_messages.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/weak_guard.h"
#include "shell/win32/webview2/web_resource_router.h"
#include "shell/win32/webview2/webview_offline.h"
#include "shell/win32/webview_host.h"
#include "shell/window_entry.h"

namespace duvrel::shell::webview2 {

// The address the web view is navigated to at creation, or none ("about:blank" is not
// navigated to). A path of the application becomes an address of the local origin.
std::optional<std::string> start_address(const WindowEntry& entry);

// What the shell gives a web view besides its window entry.
struct HostServices {
  // The core's side of the web view: page scripts, scheme requests, posted messages.
  std::shared_ptr<EngineBridge> bridge;
  // Runs work on the main thread later; false when it cannot (the loop is gone).
  std::function<bool(std::function<void()>)> post_to_main;
  // Navigation starting: may it proceed? Empty: yes.
  std::function<bool(std::string_view url)> may_navigate;
  // Page load started (finished = false) and finished, with the address.
  std::function<void(bool finished, std::string_view url)> page_load;
  // The web view has ended (the host's move to `ended`, whatever its reason), once.
  std::function<void()> on_webview_gone;
};

// A web view's life, one value. The host is made in `creating` and goes to `ended` at most once;
// `ended` is final. Nested message loops (creation waits, recovery dialogs) run in `creating`,
// `recreating` and `asking`: whatever ends the web view meanwhile (the window destroyed, a quit)
// makes it `ended`, and the code that waited finds that when its wait returns.
//
//   creating   -> live        the environment, controller and web view made and shown
//   creating   -> ended       the window destroyed or a quit while waiting for WebView2 (no
//                             failure), or a step failed (start-up reports the error; recovery of
//                             creation failures would take this transition instead)
//   live       -> asking      the page hangs: the not-responding dialog is open
//   asking     -> live        it was answered or closed
//   live       -> recreating  the browser process failed: a new environment and web view, in the
//   asking     -> recreating  same window (from asking when it failed while the question was open)
//   recreating -> live        made and shown again (asking again when it came from asking)
//   any        -> ended       the application window destroyed, a page's window.close() (its host
//                             window destroyed), or the owner letting the host go
//
// `live` covers the first navigation too: first_navigation_completed_ says whether a navigation
// has succeeded in this web view yet, which the recovery policy is told with every failure.
enum class HostState { creating, live, asking, recreating, ended };

// Why a web view ended.
enum class EndReason {
  window_destroyed,  // the application window went
  page_closed,       // the page's window.close() took the host window
  quit,              // the loop was told to quit while a creation waited
  failed,            // a creation step failed
  released,          // the owner let the host go
};

// The web view host of one application window. Its owner holds it from attach until the window
// and the loop are gone and destroys it in one place; callbacks that may run later find it
// through its WeakGuard.
class WebViewHost final : public WindowWebView {
 public:
  // Creates the web view for `parent` as `entry` describes and returns when WebView2 has
  // finished creating the environment, the controller and the web view. A host comes back
  // `ended` when creation was abandoned because the loop was told to quit or the window was
  // destroyed while WebView2 was still creating: the user closing the window is no failure.
  static Result<std::unique_ptr<WebViewHost>> attach(HWND parent, const WindowEntry& entry,
                                                     const manifest::Manifest& app_manifest,
                                                     const Loader& loader, HostServices services);

  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;
  ~WebViewHost() override;

  HostState state() const { return state_; }

 private:
  WebViewHost(HWND parent, HWND host_window, HostServices services, const WindowEntry& entry,
              const manifest::Manifest& app_manifest, const Loader& loader);

  // Environment (unless shared), controller, web view, settings, handlers, bridge and the first
  // navigation; the same for the first web view and for each one made after a failure. `quit`
  // is set when a wait ended because the loop was told to quit.
  Result<Unit> create(bool& quit);
  // Shows the web view created, with the focus if the entry asks for it.
  Result<Unit> show();
  Result<Unit> create_controller(const WindowEntry& entry, bool& quit);
  Result<Unit> apply_settings(const WindowEntry& entry);
  Result<Unit> add_handlers(const WindowEntry& entry);
  void set_color_scheme(Theme theme);
  void fit_to_parent();
  // The transition to `ended`, once: the web view released, both subclasses removed, the host
  // window destroyed (unless it is going already), the shell told.
  void end(EndReason reason);
  // What end and a recreation share: every handler removed, requests the router still waits on
  // dropped, the controller closed and let go.
  void release_webview();
  // The data went to the temporary folder: the student is told once per start, in a dialog
  // owned by the window, once the web view is there.
  void notify_data_folder_fallback(const DataFolderChoice& choice);
  // The environment is dead (its browser process exited): the next creation makes a new one.
  void forget_environment();
  // A web view lost with its browser, before it is made again: the documents are gone, so the
  // requests the bridge holds for them end and answers still on their way find no router; the
  // web view and its environment are let go.
  void drop_webview();
  // The web view exists and shows (or is about to show) its page.
  bool has_webview() const { return state_ != HostState::ended && controller_; }

  // --- recovery (webview_recovery.cpp) ---
  // create(), again for as long as the policy says to: a creation the browser went away from
  // (its step failed, or its browser's end was told meanwhile) is a browser failure.
  Result<Unit> make_webview(bool& quit);
  // In the controller's completion, before anything else is done with the web view: its
  // ProcessFailed, the first navigation's watchdog, and what the watchdog is told.
  void watch_webview(ICoreWebView2Controller* controller);
  // The environment's BrowserProcessExited, where the runtime has it: the backstop for a browser
  // that ends without a ProcessFailed reaching the host.
  Result<Unit> watch_environment();
  void on_failure(const ProcessFailure& failure);
  void on_watchdog();
  void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  void act(RecoveryAction action);
  void recreate();
  void ask_about_hang();
  // A script round trip to the page: when it comes back, the page responds again.
  void probe_page();
  [[noreturn]] void give_up();
  // Runs `work` on the main thread later, unless the host is gone by then.
  void post(std::function<void()> work);

  static LRESULT CALLBACK parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK host_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR self);

  // The host window's timer for the first navigation's watchdog.
  static constexpr UINT_PTR kWatchdogTimer = 1;

  HostState state_ = HostState::creating;
  HWND parent_;
  // What the web view was made from, for making it again.
  WindowEntry entry_;
  const manifest::Manifest& manifest_;
  Loader loader_;
  // The child window the web view lives in. It goes by itself with the application window or
  // when a page closes it; the handle is let go then.
  unique_hwnd host_window_;
  HostServices services_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  EventTokens events_;
  std::optional<std::uint64_t> theme_listener_;
  std::unique_ptr<WebResourceRouter> router_;
  std::unique_ptr<FrameMessages> frames_;
  bool background_in_options_ = false;

  RecoveryPolicy policy_;
  // The offline page and the way back from it (webview_offline.h); none without a start address.
  std::unique_ptr<OfflineReturn> offline_;
  bool first_navigation_completed_ = false;
  // The creation step under way (create() marks it), for telling the policy which one failed.
  std::optional<CreationStep> creation_step_;
  // A recreation was asked for while a creation was still under way: it goes round again.
  bool create_again_ = false;
  // What watch_webview could not register (it runs inside the completion handler).
  std::optional<Error> watch_error_;
  HWND hang_dialog_ = nullptr;
  // Counts the web views made; answers for an earlier one are ignored.
  unsigned generation_ = 0;
  WeakGuard<WebViewHost> guard_{this};
};

}  // namespace duvrel::shell::webview2
