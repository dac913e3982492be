// Start-up and the event loop of the Windows program.
#pragma once

#include <windows.h>

#include "manifest/manifest.h"

namespace duvrel::shell {

// Runs the program from start-up to the end of the event loop, then ends the process with
// ExitProcess and the loop's exit code. Every failure on the way is fatal. The start-up steps tests
// replace are in test_hooks() (common/test_hooks.h).
[[noreturn]] void run();

// Run first once the manifest is built: only a fixed WebView2 runtime sets
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (to the executable's folder joined with the runtime's path);
// any other install mode leaves the environment as the user has it.
void apply_webview_install_mode(const manifest::Manifest& app_manifest);

}  // namespace duvrel::shell
