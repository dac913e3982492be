// The WebView2 web view of one application window: creates it through the loader and the ABI
// header, keeps it sized to the window, and lives as long as the window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "common/result.h"
#include "manifest/manifest.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/loader.h"
#include "shell/window_entry.h"

namespace duvrel::shell::webview2 {

// The address the web view is navigated to at creation, or none ("about:blank" is not
// navigated to). A path of the application becomes an address of the local origin.
std::optional<std::string> start_address(const WindowEntry& entry);

class WebviewHost {
 public:
  // Creates the web view for `parent` as `entry` describes and returns when WebView2 has
  // finished creating the environment, the controller and the web view. The host belongs to
  // the window from then on and goes away with it (WM_DESTROY).
  static Result<WebviewHost*> attach(HWND parent, const WindowEntry& entry,
                                     const manifest::Manifest& app_manifest, const Loader& loader);

  WebviewHost(const WebviewHost&) = delete;
  WebviewHost& operator=(const WebviewHost&) = delete;
  ~WebviewHost() = default;

 private:
  WebviewHost(HWND parent, HWND host_window) : parent_(parent), host_window_(host_window) {}

  Result<Unit> create(const WindowEntry& entry, const manifest::Manifest& app_manifest,
                      const Loader& loader);
  void fit_to_parent();

  static LRESULT CALLBACK parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR self);

  HWND parent_;
  HWND host_window_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
};

}  // namespace duvrel::shell::webview2
