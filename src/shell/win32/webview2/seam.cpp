// The Win32 shell's two entry points into the WebView2 host.
#include <optional>
#include <string>

#include "shell/shell_constants.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/missing_runtime.h"
#include "shell/win32/webview2/webview_host.h"
#include "shell/win32/webview_host.h"

namespace duvrel::shell {
namespace {

struct RuntimeAvailability {
  bool decided = false;
  std::optional<webview2::Loader> loader;  // set when a runtime is available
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
  // No DLL, no exports, or no version from it: no runtime.
  Result<webview2::Loader> loader = webview2::load_loader();
  if (loader && webview2::available_browser_version(*loader)) state.loader = *loader;
}

Result<Unit> create_window_webview(HWND parent, const WindowEntry& entry,
                                   const manifest::Manifest& app_manifest,
                                   const std::string& /*invoke_key*/) {
  RuntimeAvailability& state = availability();
  if (!state.decided) detect_webview_runtime();
  if (!state.loader) webview2::fail_missing_runtime();
  Result<webview2::WebviewHost*> host =
      webview2::WebviewHost::attach(parent, entry, app_manifest, *state.loader);
  // Web view creation is the shell's runtime layer: its errors display as "runtime error: ...".
  if (!host) return make_error(std::string(kRuntimeErrorPrefix) + host.error().message);
  return Unit{};
}

}  // namespace duvrel::shell
