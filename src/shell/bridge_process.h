// What every web view's bridge borrows from the process, made the way start-up makes it: the
// invoke key, the bridge initialisation script filled with it, the application manifest and
// the built-in plugins. The Win32 start-up keeps these in its own running-application record;
// the development host and the tests use this one.
#pragma once

#include <memory>
#include <string>

#include "bridge/plugin_registry.h"
#include "manifest/manifest.h"
#include "shell/webview_bridge.h"

namespace duvrel::shell {

struct BridgeProcess {
  std::string invoke_key;
  std::string init_script;
  manifest::Manifest manifest;
  bridge::PluginRegistry plugins;

  // Key and script, manifest (with the built-in assets), plugins: in start-up's order. A
  // plugin that fails to initialise is fatal, as at start-up.
  static std::unique_ptr<BridgeProcess> make();

  // A bridge for one web view of this process.
  std::unique_ptr<WebViewBridge> make_bridge(WebViewIdentity identity) const;
};

}  // namespace duvrel::shell
