// What the process owns read-only once it has started: the invoke key, the bridge initialisation
// script filled with it, the application manifest and the built-in plugins. Made once at start-up
// and passed to whatever hosts web views (the Win32 program, the development host, the tests);
// every web view's bridge borrows from it, so it outlives them all.
#pragma once

#include <memory>
#include <string>

#include "bridge/plugin_registry.h"
#include "common/result.h"
#include "manifest/manifest.h"
#include "shell/webview_bridge.h"

namespace duvrel::shell {

struct StartupAssembly {
  std::string invoke_key;
  std::string init_script;
  manifest::Manifest manifest;
  bridge::PluginRegistry plugins;

  // A new invoke key and its script, and the built-in plugins with their page scripts, for
  // `app_manifest`. The plugins are not yet initialised.
  static std::unique_ptr<StartupAssembly> make(manifest::Manifest app_manifest);

  // The plugins initialised with the manifest's plugin settings.
  Result<Unit> initialise_plugins();

  // make() with the built-in manifest (and assets), plugins initialised: the development host's
  // and the portable tests' start-up. A plugin that fails to initialise is fatal, as at start-up.
  static std::unique_ptr<const StartupAssembly> builtin();

  // A bridge for one web view of this process.
  std::unique_ptr<WebViewBridge> make_bridge(WebViewIdentity identity) const;
};

}  // namespace duvrel::shell
