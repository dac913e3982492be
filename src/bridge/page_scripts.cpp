#include "bridge/page_scripts.h"

#include <utility>

#include "bridge/json_reader.h"
#include "bridge/page_names.h"
#include "bridge/page_script_templates.h"

namespace duvrel::bridge {
namespace {

using nlohmann::json;

std::string text(std::string_view s) { return std::string(s); }

std::string protocol_scheme(bool https) { return https ? "https" : "http"; }

// The per-web-view scheme of the process's init script. Only its first occurrence, which the
// template puts before the key, is filled: the key itself is never touched again.
std::string fill_init_scheme(std::string_view init_script, bool https) {
  static const std::string placeholder = "__TEMPLATE_protocol_scheme__";
  std::string out(init_script);
  if (const std::size_t at = out.find(placeholder); at != std::string::npos) {
    out.replace(at, placeholder.size(), write_json(protocol_scheme(https)));
  }
  return out;
}

// The script's own values first (some insert template text of their own), then the page names.
std::string fill(std::string_view source, std::vector<TemplateValue> own = {}) {
  for (TemplateValue& v : page_name_values()) own.push_back(std::move(v));
  return fill_template(source, own);
}

}  // namespace

std::vector<TemplateValue> page_name_values() {
  return {
      {"internals_object", text(kInternalsObject)},
      {"marker", text(kMarkerName)},
      {"pattern_property", text(kPatternProperty)},
      {"event_plugin_internals", text(kEventPluginInternals)},
      {"to_bridge_method", text(kToBridgeMethod)},
      {"drag_region_attribute", text(kDragRegionAttribute)},
      {"callback_header", text(kCallbackHeader)},
      {"error_header", text(kErrorHeader)},
      {"invoke_key_header", text(kInvokeKeyHeader)},
      {"reply_status_header", text(kReplyStatusHeader)},
      {"invoke_key_field", text(kInvokeKeyField)},
      {"endpoint_scheme", text(kEndpointScheme)},
      {"event_function_name", text(kEventDeliveryFunction)},
      {"listeners_object_name", text(kListenerRegistry)},
      {"handoff_property", text(kHandoffProperty)},
      {"channel_closed_text", text(kChannelClosedText)},
      {"incomplete_bridge_text", text(kIncompleteBridgeText)},
  };
}

std::string make_init_script(std::string_view invoke_key) {
  // The encoder goes in first so that the names and values after it fill its placeholders too;
  // the key goes in last.
  std::vector<TemplateValue> values = {
      {"process_ipc_message", text(templates::process_ipc_message)}};
  for (TemplateValue& v : page_name_values()) values.push_back(std::move(v));
  values.push_back({"os_name", text(kPageOsName)});
  values.push_back({"channel_fetch_command", text(kChannelFetchKey)});
  values.push_back({"invoke_key", text(invoke_key)});
  return fill_template(templates::init, values);
}

PluginPageScripts make_plugin_page_scripts() {
  PluginPageScripts scripts;
  scripts.path = wrap_script(fill(templates::path_plugin, {{"sep", text(kPathSeparator)},
                                                           {"delimiter", text(kPathDelimiter)}}));
  scripts.event = wrap_script(fill(templates::event_plugin));
  scripts.window = wrap_script(fill(templates::drag_regions));
  return scripts;
}

std::string make_message_shim() { return fill(templates::message_shim); }

std::string make_marker_script() { return fill(templates::marker); }

std::string make_metadata_script(std::string_view window_label, std::string_view webview_label) {
  return fill(templates::metadata,
              {{"window_label", text(window_label)}, {"webview_label", text(webview_label)}});
}

std::string make_bundle_script(const WebViewScriptSettings& settings) {
  // The parts go in first, as raw text, and are then filled like the rest of the bundle.
  return fill(templates::bundle,
              {{"bundle_freeze_prototype",
                settings.freeze_prototype ? text(templates::freeze_prototype) : std::string()},
               {"bundle_pattern", text(templates::pattern)},
               {"bundle_router", text(templates::router)},
               {"bundle_core", text(templates::core)},
               {"bundle_event_delivery", text(templates::event_delivery)},
               {"pattern", settings.pattern}});
}

std::vector<std::string> make_page_scripts(const WebViewScriptSettings& settings,
                                           std::string_view init_script,
                                           const PluginRegistry& plugins) {
  std::vector<std::string> scripts;
  scripts.push_back(make_message_shim());
  scripts.push_back(make_marker_script());
  scripts.push_back(fill_init_scheme(init_script, settings.use_https_scheme));
  scripts.push_back(make_metadata_script(settings.window_label, settings.webview_label));
  scripts.push_back(make_bundle_script(settings));
  for (const Plugin& plugin : plugins.plugins()) {
    if (plugin.page_script) scripts.push_back(*plugin.page_script);
  }
  return scripts;
}

}  // namespace duvrel::bridge
