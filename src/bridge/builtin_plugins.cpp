#include <memory>
#include <string>
#include <utility>

#include "bridge/channel_plugin.h"
#include "bridge/plugin_registry.h"

namespace duvrel::bridge {

PluginRegistry make_builtin_plugins(PluginPageScripts page_scripts) {
  PluginRegistry registry;
  auto group_plugin = [](std::string name, std::optional<std::string> script) {
    Plugin plugin;
    plugin.name = std::move(name);
    plugin.page_script = std::move(script);
    return plugin;
  };
  registry.register_plugin(group_plugin("path", std::move(page_scripts.path)));
  registry.register_plugin(group_plugin("event", std::move(page_scripts.event)));
  registry.register_plugin(group_plugin("window", std::move(page_scripts.window)));
  for (const char* name : {"webview", "app", "resources", "image", "menu"}) {
    registry.register_plugin(group_plugin(name, std::nullopt));
  }
  registry.register_plugin(make_channel_plugin(std::make_shared<ChannelStore>()));
  return registry;
}

}  // namespace duvrel::bridge
