// The plugins the application registers: each has a name, perhaps a page script, a command
// handler for its command group, and hooks the web view host calls (navigation, page loads).
// The registry has its own lock; the bridge takes it only after the permission set's lock has
// been released.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "bridge/movable_mutex.h"
#include "bridge/webview_context.h"
#include "common/result.h"

namespace duvrel::bridge {

struct PageLoad {
  enum class Phase { started, finished };
  Phase phase = Phase::started;
  std::string_view url;
};

// One call that reached a plugin: the command name within its group and the whole request.
struct PluginCall {
  std::string_view command;
  const InvokeRequest& request;
  const WebViewContext& webview;
};

struct Plugin {
  std::string name;
  // Runs in every document of every web view (wrapped in its own function scope).
  std::optional<std::string> page_script;
  // Given the plugin's entry of the manifest's plugin settings, or nullptr when there is none.
  std::function<Result<Unit>(const nlohmann::json* settings)> initialise;
  // Answers a command of the plugin's group; nothing when the plugin has no such command.
  std::function<std::optional<InvokeReply>(const PluginCall&)> handle_command;
  // Whether a navigation may proceed; a missing hook says yes.
  std::function<bool(const WebViewContext&, std::string_view url)> allow_navigation;
  std::function<void(const WebViewContext&, const PageLoad&)> on_page_load;
};

class PluginRegistry {
 public:
  // Registration order is the order of initialisation, hooks and page scripts.
  void register_plugin(Plugin plugin);

  // Initialises every plugin in order with its settings entry. The first failure stops it, with
  // an error that names the plugin.
  Result<Unit> initialise(const std::map<std::string, nlohmann::json>& settings);

  // Navigation starting: may it proceed? Asks every plugin; any refusal cancels.
  bool may_navigate(const WebViewContext& webview, std::string_view url) const;
  // Page load started / finished, passed to every plugin.
  void page_load(const WebViewContext& webview, const PageLoad& event) const;

  // Hands a group command to the plugin of that group. Nothing when no plugin has that name or
  // the plugin does not take the command.
  std::optional<InvokeReply> invoke(std::string_view group, std::string_view command,
                                    const InvokeRequest& request,
                                    const WebViewContext& webview) const;

  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  std::vector<Plugin> plugins_;
  MovableMutex lock_;
};

// The page scripts of the path, event and window plugins (already wrapped), made from their
// templates by the page-script assembly.
struct PluginPageScripts {
  std::string path;
  std::string event;
  std::string window;
};

// The built-in plugins, registered in order: path, event, window, webview, app, resources,
// image, menu, then the channel plugin. The eight group plugins take no command: the permission
// set grants none of their commands, so no call can reach them.
PluginRegistry make_builtin_plugins(PluginPageScripts page_scripts);

}  // namespace duvrel::bridge
