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
#include "common/invoke_key.h"
#include "manifest/manifest.h"
#include "shell/page_script_seams.h"
#include "shell/shell_constants.h"
#include "shell/win32/command_line.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/main_window.h"
#include "shell/win32/text.h"
#include "shell/win32/thread.h"
#include "shell/win32/thread_description.h"
#include "shell/win32/webview_host.h"

namespace duvrel::shell {
namespace {

// What the running application holds for the whole process; read-only once the loop runs.
struct RunningApplication {
  std::string invoke_key;
  std::string bridge_init_script;
  manifest::Manifest manifest;
  std::optional<bridge::PluginRegistry> plugins;
  std::unique_ptr<EventLoop> loop;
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

Result<Unit> setup_builtin_plugins(RunningApplication& app) {
  app.plugins.emplace(bridge::make_builtin_plugins(make_plugin_page_scripts()));
  if (auto initialised = app.plugins->initialise(app.manifest.plugins); !initialised) {
    return initialised;
  }
  set_bridge_sources(*app.plugins, app.bridge_init_script);
  return Unit{};
}

// Everything between the finished manifest and the running loop: the runtime folder setting,
// the loop itself, the runtime check, the plugins and the captured arguments.
Result<Unit> build_application(RunningApplication& app, const StartupSeams& seams) {
  apply_webview_install_mode(app.manifest);
  auto loop = EventLoop::create();
  if (!loop) return loop.error();
  app.loop = std::move(loop).value();
  detect_webview_runtime();
  auto plugins =
      seams.setup_plugins ? seams.setup_plugins(app.manifest) : setup_builtin_plugins(app);
  if (!plugins) return plugins.error();
  app.arguments = capture_arguments();
  return Unit{};
}

// The ready event: every window marked for creation, in manifest order, each with its web view.
void create_windows(RunningApplication& app, const StartupSeams& seams) {
  for (const WindowEntry& entry : app.manifest.windows) {
    if (!entry.create) continue;
    auto window = create_main_window(entry, app.manifest);
    if (!window) fatal(std::string(kSetupFailed) + window.error().message);
    HWND hwnd = window.value()->hwnd();
    app.loop->add_window(std::move(window).value());
    auto webview = seams.create_webview
                       ? seams.create_webview(hwnd, entry, app.manifest, app.invoke_key)
                       : create_window_webview(hwnd, entry, app.manifest, app.invoke_key);
    if (!webview) fatal(std::string(kSetupFailed) + webview.error().message);
  }
  app.manifest.assets.on_ready(app);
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

void run(const StartupSeams& seams) {
  std::set_terminate(on_terminate);
  set_current_thread_name(kMainThreadName);
  set_thread_description(widen(kMainThreadName).c_str());

  RunningApplication app;
  app.invoke_key = make_invoke_key();
  app.bridge_init_script = make_bridge_init_script(app.invoke_key);
  app.manifest = build_manifest_on_big_stack();
  if (seams.adjust_manifest) seams.adjust_manifest(app.manifest);

  if (auto built = build_application(app, seams); !built) {
    fatal(std::string(kRunFailed) + ": " + built.error().message);
  }
  // The program's run-event callback does nothing; exit requests are never prevented.
  const int code = app.loop->run([&] { create_windows(app, seams); }, [](RunEvent&) {});
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace duvrel::shell
