#include "shell/startup_assembly.h"

#include <utility>

#include "assets/builtin_assets.h"
#include "bridge/page_scripts.h"
#include "common/fatal.h"
#include "common/invoke_key.h"

namespace duvrel::shell {

std::unique_ptr<StartupAssembly> StartupAssembly::make(manifest::Manifest app_manifest) {
  auto app = std::make_unique<StartupAssembly>();
  app->invoke_key = make_invoke_key();
  app->init_script = bridge::make_init_script(app->invoke_key);
  app->manifest = std::move(app_manifest);
  app->plugins = bridge::make_builtin_plugins(bridge::make_plugin_page_scripts());
  return app;
}

Result<Unit> StartupAssembly::initialise_plugins() { return plugins.initialise(manifest.plugins); }

std::unique_ptr<const StartupAssembly> StartupAssembly::builtin() {
  auto app = make(manifest::build_manifest(assets::builtin_assets()));
  if (auto ready = app->initialise_plugins(); !ready) fatal(ready.error().message);
  return app;
}

std::unique_ptr<WebViewBridge> StartupAssembly::make_bridge(WebViewIdentity identity) const {
  return std::make_unique<WebViewBridge>(manifest, plugins, invoke_key, init_script,
                                         std::move(identity));
}

}  // namespace duvrel::shell
