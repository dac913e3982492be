// Start-up and the event loop of the Windows program.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/result.h"
#include "manifest/manifest.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

// Steps of start-up that tests replace to reach its failure paths. The program runs with none set;
// nothing a user can do selects them.
struct StartupSeams {
  // Changes the finished manifest before the application is built.
  std::function<void(manifest::Manifest&)> adjust_manifest;
  // Registers and initialises the plugins instead of the built-in registry.
  std::function<Result<Unit>(const manifest::Manifest&)> setup_plugins;
  // Creates a window's web view instead of the web view host.
  std::function<Result<Unit>(HWND, const WindowEntry&, const manifest::Manifest&,
                             const std::string& invoke_key)>
      create_webview;
};

// Runs the program from start-up to the end of the event loop, then ends the process with
// ExitProcess and the loop's exit code. Every failure on the way is fatal.
[[noreturn]] void run(const StartupSeams& seams = {});

// Run first once the manifest is built: only a fixed WebView2 runtime sets
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (to the executable's folder joined with the runtime's path);
// any other install mode leaves the environment as the user has it.
void apply_webview_install_mode(const manifest::Manifest& app_manifest);

}  // namespace duvrel::shell
