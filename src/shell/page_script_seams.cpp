#include "shell/page_script_seams.h"

namespace duvrel::shell {

// Seam: empty until the page-script templates land.
std::string make_bridge_init_script(std::string_view /*invoke_key*/) { return {}; }

// Seam: empty until the page-script templates land.
bridge::PluginPageScripts make_plugin_page_scripts() { return {}; }

}  // namespace duvrel::shell
