#include "shell/page_script_seams.h"

#include "bridge/page_scripts.h"

namespace duvrel::shell {

std::string make_bridge_init_script(std::string_view invoke_key) {
  return bridge::make_init_script(invoke_key);
}

bridge::PluginPageScripts make_plugin_page_scripts() { return bridge::make_plugin_page_scripts(); }

}  // namespace duvrel::shell
