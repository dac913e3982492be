// The page-script templates, compiled into the program from src/bridge/scripts/*.js (one
// constant per file, generated at build time). Placeholders: "__TEMPLATE_<name>__" takes a
// value's JSON text, "__RAW_<name>__" the value verbatim (page_scripts.h fills them).
#pragma once

#include <string_view>

namespace duvrel::bridge::templates {

// Script 0: window.ipc, the page's way to the engine's message entry.
extern const std::string_view message_shim;
// Script 1: the bridge marker and the internals object.
extern const std::string_view marker;
// Script 2, the initialisation script, and the message encoder placed into it.
extern const std::string_view init;
extern const std::string_view process_ipc_message;
// Script 3: window and web view labels.
extern const std::string_view metadata;
// Script 4, the bundle, and its five parts.
extern const std::string_view bundle;
extern const std::string_view freeze_prototype;
extern const std::string_view pattern;
extern const std::string_view router;
extern const std::string_view core;
extern const std::string_view event_delivery;
// Scripts 5 to 7: the path, event and window groups' page scripts (before wrapping).
extern const std::string_view path_plugin;
extern const std::string_view event_plugin;
extern const std::string_view drag_regions;

}  // namespace duvrel::bridge::templates
