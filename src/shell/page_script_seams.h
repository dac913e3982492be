// The scripts start-up makes before anything else: the bridge initialisation script and the
// plugins' page scripts, from the page-script templates (bridge/page_scripts.h).
#pragma once

#include <string>
#include <string_view>

#include "bridge/plugin_registry.h"

namespace duvrel::shell {

// The bridge initialisation script, filled with the message encoder, the OS name "windows", the
// channel-fetch command and the invoke key, in that order.
std::string make_bridge_init_script(std::string_view invoke_key);

// The page scripts of the path, event and window plugins.
bridge::PluginPageScripts make_plugin_page_scripts();

}  // namespace duvrel::shell
