// The web view's offline page, by the core's offline policy (shell/offline_policy.h): the host
// hands over its top-level navigations (NavigationStarting, NavigationCompleted), this navigates
// to the offline page when the service cannot be reached, runs the policy's probes in the offline
// document with ExecuteScript, and navigates back once one reaches the service.
//
// Probes and their readings run on a timer of a message-only window of its own, on the main
// thread, only while the offline page is shown. The engine's built-in error page stays on: other
// failures still show it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shell/offline_policy.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"

namespace duvrel::shell::webview2 {

class OfflineReturn {
 public:
  // `start_address` names the service.
  explicit OfflineReturn(std::string start_address);
  ~OfflineReturn();
  OfflineReturn(const OfflineReturn&) = delete;
  OfflineReturn& operator=(const OfflineReturn&) = delete;

  // The web view to follow from now on (after a recreation, the new one), with a fresh policy;
  // null: none.
  void follow(ComPtr<ICoreWebView2> webview);
  void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
  void on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args);

 private:
  using Clock = OfflinePolicy::Clock;
  void act(const OfflineAction& action);
  // The timer runs while the offline page is shown.
  void update_timer();
  void tick();
  void read_probe(std::uint64_t id);
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  std::string start_address_;
  OfflinePolicy policy_;
  ComPtr<ICoreWebView2> webview_;
  unique_hwnd timer_window_;
  bool timer_on_ = false;
  std::optional<std::uint64_t> probe_;  // the probe running
  bool reading_ = false;                // a reading is on its way back
  Clock::time_point next_read_{};
  // ExecuteScript completions find this through it; null once it is gone or follows another
  // web view.
  std::shared_ptr<OfflineReturn*> self_;
};

}  // namespace duvrel::shell::webview2
