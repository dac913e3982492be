// The WebView2 web view of one application window: creates it through the loader and the SDK
// header, routes its events to the engine-neutral bridge and the shell, keeps it sized to the
// window, and lives as long as the window.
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
#include "shell/engine_bridge.h"
#include "shell/recovery_policy.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/frame_messages.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/web_resource_router.h"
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
  // The web view has ended (its host window or its application window was destroyed).
  std::function<void()> on_webview_gone;
};

class WebViewHost {
 public:
  // Creates the web view for `parent` as `entry` describes and returns when WebView2 has
  // finished creating the environment, the controller and the web view. The host belongs to
  // the window from then on and goes away with it (WM_DESTROY). Returns null, not an error, when
  // creation was abandoned because the loop was told to quit or the window was destroyed while
  // WebView2 was still creating: the user closing the window is no failure.
  static Result<WebViewHost*> attach(HWND parent, const WindowEntry& entry,
                                     const manifest::Manifest& app_manifest, const Loader& loader,
                                     HostServices services);

  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;
  ~WebViewHost();

 private:
  WebViewHost(HWND parent, HWND host_window, HostServices services, const WindowEntry& entry,
              const manifest::Manifest& app_manifest, const Loader& loader);

  // Environment (unless shared), controller, web view, settings, handlers, bridge and the first
  // navigation; the same for the first web view and for each one made after a failure.
  Result<Unit> create();
  // Shows the web view created, with the focus if the entry asks for it.
  Result<Unit> show();
  Result<Unit> create_controller(const WindowEntry& entry);
  Result<Unit> apply_settings(const WindowEntry& entry);
  Result<Unit> add_handlers(const WindowEntry& entry);
  void set_color_scheme(Theme theme);
  void fit_to_parent();
  // The web view's end: handlers removed, held requests dropped, controller closed. Once.
  void end_webview();
  // What end_webview and a recreation share: every handler removed, requests the router still
  // waits on dropped, the controller closed and every web view object let go.
  void release_webview();
  // The environment is dead (its browser process exited): the next creation makes a new one.
  void forget_environment();

  // --- recovery (webview_recovery.cpp) ---
  Result<Unit> add_process_failed_handler();
  void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  void act(RecoveryAction action);
  void recreate();
  void ask_about_hang();
  // A script round trip to the page: when it comes back, the page responds again.
  void probe_page();
  [[noreturn]] void give_up();
  // Runs `work` on the main thread later, unless the host is gone by then.
  void post(std::function<void()> work);
  // Undoes a creation that failed or was abandoned; the host is deleted by the caller.
  void discard();
  bool abandoned() const { return quit_seen_ || parent_gone_; }

  static LRESULT CALLBACK parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK host_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR self);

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
  std::vector<std::function<void()>> removals_;  // one per add_ token, run at the end
  std::optional<std::uint64_t> theme_listener_;
  std::unique_ptr<WebResourceRouter> router_;
  std::unique_ptr<FrameMessages> frames_;
  bool ended_ = false;
  bool background_in_options_ = false;
  // While attach waits for WebView2, the window's destruction is only noted (the host is still
  // on attach's stack), and a quit ends the wait.
  bool creating_ = false;
  bool parent_gone_ = false;
  bool quit_seen_ = false;

  RecoveryPolicy policy_;
  bool first_navigation_completed_ = false;
  bool recreating_ = false;
  // A recovery dialog is open; the window's destruction meanwhile is only noted, as above.
  bool in_dialog_ = false;
  HWND hang_dialog_ = nullptr;
  // Counts the web views made; answers for an earlier one are ignored.
  unsigned generation_ = 0;
  // Posted work finds the host through this; it is null once the host is gone.
  std::shared_ptr<WebViewHost*> self_;
};

}  // namespace duvrel::shell::webview2
