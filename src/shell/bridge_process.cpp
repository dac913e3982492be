#include "shell/bridge_process.h"

#include "assets/builtin_assets.h"
#include "common/fatal.h"
#include "common/invoke_key.h"
#include "shell/page_script_seams.h"

namespace duvrel::shell {

std::unique_ptr<BridgeProcess> BridgeProcess::make() {
  auto process = std::make_unique<BridgeProcess>();
  process->invoke_key = make_invoke_key();
  process->init_script = make_bridge_init_script(process->invoke_key);
  process->manifest = manifest::build_manifest(assets::builtin_assets());
  process->plugins = bridge::make_builtin_plugins(make_plugin_page_scripts());
  if (auto ready = process->plugins.initialise(process->manifest.plugins); !ready) {
    fatal(ready.error().message);
  }
  return process;
}

std::unique_ptr<WebViewBridge> BridgeProcess::make_bridge(WebViewIdentity identity) const {
  return std::make_unique<WebViewBridge>(manifest, plugins, invoke_key, init_script,
                                         std::move(identity));
}

}  // namespace duvrel::shell
