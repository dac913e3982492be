// The page scripts every document of a web view receives before its own scripts, in
// installation order:
//   0 message shim, 1 marker and internals object, 2 bridge initialisation script, 3 metadata,
//   4 bridge bundle, then the page scripts of the registered plugins (5 path constants,
//   6 event-plugin internals, 7 drag regions), each wrapped in its own function scope.
// Script 2 holds the invoke key and is made once per process, 5 to 7 once per process with the
// plugins; 0, 1, 3 and 4 are made per web view.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/page_template.h"
#include "bridge/plugin_registry.h"

namespace duvrel::bridge {

// Values the scripts are filled with.
inline constexpr std::string_view kPageOsName = "windows";
inline constexpr std::string_view kPathSeparator = "\\";
inline constexpr std::string_view kPathDelimiter = ";";
inline constexpr std::string_view kEventDeliveryFunction =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenerRegistry = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kBrownfieldPattern = "brownfield";
// Errors the scripts reject calls with.
inline constexpr std::string_view kChannelClosedText =
    "bridge: the message channel is not available in this document";
inline constexpr std::string_view kIncompleteBridgeText =
    "bridge: a script of this document's bridge did not run; nothing was sent";

// The names pages and the bridge share (page_names.h) and the scripts' error texts, as template
// values.
std::vector<TemplateValue> page_name_values();

// Script 2: filled with the message encoder, the OS name, the channel-fetch command and the
// invoke key, in that order (so no later value can reach into the key). Its protocol scheme is
// left for make_page_scripts, which fills it per web view.
std::string make_init_script(std::string_view invoke_key);

// The path, event and window groups' scripts, filled and wrapped.
PluginPageScripts make_plugin_page_scripts();

// What scripts 3 and 4 depend on: the web view and the manifest's security settings.
struct WebViewScriptSettings {
  std::string window_label;
  std::string webview_label;
  bool use_https_scheme = false;
  bool freeze_prototype = false;
  nlohmann::json pattern = {{"pattern", kBrownfieldPattern}};
};

std::string make_message_shim();
std::string make_marker_script();
std::string make_metadata_script(std::string_view window_label, std::string_view webview_label);
std::string make_bundle_script(const WebViewScriptSettings& settings);

// The whole list for one web view: scripts 0 to 4, then every plugin's page script in
// registration order.
std::vector<std::string> make_page_scripts(const WebViewScriptSettings& settings,
                                           std::string_view init_script,
                                           const PluginRegistry& plugins);

}  // namespace duvrel::bridge
