// The Win32 shell's entry points into the WebView2 host.
#include <memory>
#include <optional>
#include <string>

#include "shell/shell_constants.h"
#include "shell/webview_bridge.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/missing_runtime.h"
#include "shell/win32/webview2/webview_host.h"
#include "shell/win32/webview_host.h"

namespace duvrel::shell {
namespace {

struct RuntimeAvailability {
  bool decided = false;
  std::optional<webview2::Loader> loader;  // set when a runtime is available
  std::optional<std::wstring> too_old;     // the version of a runtime older than the target
};

// Main thread only, like every window and web view operation.
RuntimeAvailability& availability() {
  static RuntimeAvailability state;
  return state;
}

}  // namespace

void detect_webview_runtime() {
  RuntimeAvailability& state = availability();
  state.decided = true;
  state.loader.reset();
  state.too_old.reset();
  // No DLL, no exports, or no version from it: no runtime.
  Result<webview2::Loader> loader = webview2::load_loader();
  if (!loader) return;
  Result<std::wstring> version = webview2::available_browser_version(*loader);
  if (!version) return;
  // An older runtime would fail environment creation: say so before trying.
  if (webview2::older_than_target(*loader, *version)) {
    state.too_old = *version;
    return;
  }
  state.loader = *loader;
}

Result<std::unique_ptr<WindowWebView>> create_window_webview(HWND parent, const WindowEntry& entry,
                                                             const StartupAssembly& app) {
  RuntimeAvailability& state = availability();
  if (!state.decided) detect_webview_runtime();
  if (!state.loader) webview2::fail_missing_runtime(state.too_old);

  std::shared_ptr<WebViewBridge> bridge = app.make_bridge(WebViewIdentity::of(entry));
  const bridge::PluginRegistry& plugins = app.plugins;

  webview2::HostServices services;
  services.bridge = bridge;
  services.post_to_main = [](std::function<void()> work) { return post_to_main(std::move(work)); };
  services.may_navigate = [bridge, &plugins](std::string_view url) {
    return plugins.may_navigate(bridge->context(), url);
  };
  services.page_load = [bridge, &plugins](bool finished, std::string_view url) {
    bridge::PageLoad event;
    event.phase = finished ? bridge::PageLoad::Phase::finished : bridge::PageLoad::Phase::started;
    event.url = url;
    plugins.page_load(bridge->context(), event);
  };
  services.on_webview_gone = [bridge] { bridge->webview_gone(); };

  auto host = webview2::WebViewHost::attach(parent, entry, app.manifest, *state.loader,
                                            std::move(services));
  // Web view creation is the shell's runtime layer: its errors display as "runtime error: ...".
  if (!host) return in_context(kRuntimeErrorPrefix, host.error());
  // An ended host: creation was abandoned because the user closed the window or the loop was
  // told to quit meanwhile. Not a failure: the loop ends as it would have anyway.
  return std::unique_ptr<WindowWebView>(std::move(host).value());
}

}  // namespace duvrel::shell
