#include "bridge/reply_script.h"

#include <algorithm>

#include "bridge/json_reader.h"
#include "bridge/page_names.h"

namespace duvrel::bridge {

std::string js_value_expression(std::string_view json_text, std::size_t max_escaped) {
  const bool structured =
      !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
  if (json_text.size() <= kJsonParseThreshold || !structured) return std::string(json_text);
  const std::size_t escapes = static_cast<std::size_t>(std::count_if(
      json_text.begin(), json_text.end(), [](char c) { return c == '\\' || c == '\''; }));
  if (json_text.size() + escapes >= max_escaped) return std::string(json_text);

  std::string out;
  out.reserve(json_text.size() + escapes + 14);
  out += "JSON.parse('";
  for (char c : json_text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += "')";
  return out;
}

std::string run_callback_script(std::uint32_t id, const nlohmann::json& value,
                                std::size_t max_escaped) {
  std::string out = "window.";
  out += kInternalsObject;
  out += ".runCallback(";
  out += std::to_string(id);
  out += ", ";
  out += js_value_expression(write_json(value), max_escaped);
  out += ")";
  return out;
}

std::string reply_script(const InvokeRequest& request, const InvokeReply& reply,
                         std::size_t max_escaped) {
  const std::uint32_t id = reply.ok ? request.callback : request.error;
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&reply.body)) {
    return run_callback_script(id, nlohmann::json(*bytes), max_escaped);
  }
  return run_callback_script(id, std::get<nlohmann::json>(reply.body), max_escaped);
}

std::string console_error_script(std::string_view message) {
  return "console.error(" + write_json(nlohmann::json(std::string(message))) + ")";
}

}  // namespace duvrel::bridge
