#include "bridge/plugin_registry.h"

#include <mutex>
#include <utility>

namespace duvrel::bridge {

void PluginRegistry::register_plugin(Plugin plugin) {
  std::lock_guard guard(lock_);
  plugins_.push_back(std::move(plugin));
}

Result<Unit> PluginRegistry::initialise(const std::map<std::string, nlohmann::json>& settings) {
  std::lock_guard guard(lock_);
  for (const Plugin& plugin : plugins_) {
    if (!plugin.initialise) continue;
    auto entry = settings.find(plugin.name);
    Result<Unit> result = plugin.initialise(entry == settings.end() ? nullptr : &entry->second);
    if (!result) {
      return make_error("failed to initialise plugin `" + plugin.name +
                        "`: " + result.error().message);
    }
  }
  return Unit{};
}

bool PluginRegistry::may_navigate(const WebViewContext& webview, std::string_view url) const {
  std::lock_guard guard(lock_);
  for (const Plugin& plugin : plugins_) {
    if (plugin.allow_navigation && !plugin.allow_navigation(webview, url)) return false;
  }
  return true;
}

void PluginRegistry::page_load(const WebViewContext& webview, const PageLoad& event) const {
  std::lock_guard guard(lock_);
  for (const Plugin& plugin : plugins_) {
    if (plugin.on_page_load) plugin.on_page_load(webview, event);
  }
}

std::optional<InvokeReply> PluginRegistry::invoke(std::string_view group, std::string_view command,
                                                  const InvokeRequest& request,
                                                  const WebViewContext& webview) const {
  std::lock_guard guard(lock_);
  for (const Plugin& plugin : plugins_) {
    if (plugin.name != group) continue;
    if (!plugin.handle_command) return std::nullopt;
    return plugin.handle_command(PluginCall{command, request, webview});
  }
  return std::nullopt;
}

}  // namespace duvrel::bridge
