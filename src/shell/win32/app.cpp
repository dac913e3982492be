#include "shell/win32/app.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/builtin_assets.h"
#include "bridge/plugin_registry.h"
#include "common/fatal.h"
#include "common/test_hooks.h"
#include "manifest/manifest.h"
#include "shell/shell_constants.h"
#include "shell/startup_assembly.h"
#include "shell/win32/command_line.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/main_window.h"
#include "shell/win32/text.h"
#include "shell/win32/thread.h"
#include "shell/win32/thread_description.h"
#include "shell/win32/webview_host.h"

namespace duvrel::shell {
namespace {

// What the running application holds for the whole process: the start-up assembly, read-only once
// the loop runs, the loop, and each window's web view, which the application lets go only after
// the loop has ended (a web view ends with its window; its host may still be on the stack then).
struct RunningApplication {
  std::unique_ptr<StartupAssembly> assembly;
  std::unique_ptr<EventLoop> loop;
  std::vector<std::unique_ptr<WindowWebView>> webviews;
  std::vector<std::string> arguments;  // captured and read by nothing
};

manifest::Manifest build_manifest_on_big_stack() {
  std::optional<manifest::Manifest> built;
  auto ran = run_on_new_thread_and_wait(
      kManifestThreadStackBytes, std::string(kManifestThreadName),
      [&built] { built.emplace(manifest::build_manifest(assets::builtin_assets())); });
  if (!ran) fatal(std::string(kThreadCreateFailed) + ": " + ran.error().message);
  return std::move(*built);
}

// Everything between the finished manifest and the running loop: the runtime folder setting,
// the loop itself, the runtime check, the plugins and the captured arguments.
Result<Unit> build_application(RunningApplication& app) {
  apply_webview_install_mode(app.assembly->manifest);
  auto loop = EventLoop::create();
  if (!loop) return loop.error();
  app.loop = std::move(loop).value();
  detect_webview_runtime();
  const auto initialise = test_hooks().initialise_plugins;
  auto plugins = initialise != nullptr ? initialise() : app.assembly->initialise_plugins();
  if (!plugins) return plugins.error();
  app.arguments = capture_arguments();
  return Unit{};
}

// The ready event: every window marked for creation, in manifest order, each with its web view.
void create_windows(RunningApplication& app) {
  const StartupAssembly& assembly = *app.assembly;
  for (const WindowEntry& entry : assembly.manifest.windows) {
    if (!entry.create) continue;
    auto window = MainWindow::create(entry, assembly.manifest);
    if (!window) fatal(std::string(kSetupFailed) + window.error().message);
    HWND hwnd = window.value()->hwnd();
    app.loop->add_window(std::move(window).value());
    if (const auto create_webview = test_hooks().create_webview) {
      if (auto made = create_webview(hwnd); !made)
        fatal(std::string(kSetupFailed) + made.error().message);
      continue;
    }
    auto webview = create_window_webview(hwnd, entry, assembly);
    if (!webview) fatal(std::string(kSetupFailed) + webview.error().message);
    app.webviews.push_back(std::move(webview).value());
  }
  assembly.manifest.assets.on_ready(app);
}

[[noreturn]] void on_terminate() {
  // An exception nobody caught, on any thread: fatal like every unrecovered error.
  std::string message = "unhandled exception";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message += ": ";
      message += e.what();
    } catch (...) {
    }
  }
  fatal(message);
}

}  // namespace

void apply_webview_install_mode(const manifest::Manifest& app_manifest) {
  const auto& mode = app_manifest.bundle.webview_install_mode;
  if (!mode.is_fixed_runtime()) return;
  wchar_t exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe, n);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  const std::wstring path = folder + widen(mode.fixed_runtime_path);
  SetEnvironmentVariableW(kWebView2BrowserFolderVariable, path.c_str());
}

void run() {
  std::set_terminate(on_terminate);
  set_current_thread_name(kMainThreadName);
  set_thread_description(widen(kMainThreadName).c_str());

  RunningApplication app;
  app.assembly = StartupAssembly::make(build_manifest_on_big_stack());
  if (auto built = build_application(app); !built) {
    fatal(std::string(kRunFailed) + ": " + built.error().message);
  }
  // The program's run-event callback does nothing; exit requests are never prevented.
  const int code = app.loop->run([&] { create_windows(app); }, [](RunEvent&) {});
  // Every window is gone with the loop: the web views have ended with them.
  app.webviews.clear();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace duvrel::shell
