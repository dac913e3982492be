#include "bridge/message_channel.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "bridge/header_values.h"
#include "bridge/invoke_key_check.h"
#include "bridge/json_reader.h"
#include "bridge/message_limits.h"
#include "bridge/page_names.h"

namespace duvrel::bridge {
namespace {

using json = nlohmann::json;

Error missing_field(std::string_view name) {
  return make_error("invalid message: missing field `" + std::string(name) + "`");
}
Error wrong_type(std::string_view name, std::string_view expected) {
  return make_error("invalid message: field `" + std::string(name) + "` must be " +
                    std::string(expected));
}

Result<std::uint32_t> read_id(const json& message, std::string_view name) {
  auto it = message.find(name);
  if (it == message.end()) return missing_field(name);
  if (!it->is_number_unsigned() || it->get<json::number_unsigned_t>() > UINT32_MAX) {
    return wrong_type(name, "an unsigned 32-bit number");
  }
  return static_cast<std::uint32_t>(it->get<json::number_unsigned_t>());
}

Result<std::string> read_text(const json& message, std::string_view name) {
  auto it = message.find(name);
  if (it == message.end()) return missing_field(name);
  if (!it->is_string()) return wrong_type(name, "a string");
  return it->get<std::string>();
}

bool is_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool is_header_value(std::string_view value) {
  return value.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// Takes `literal` from the front of `text`.
bool take(std::string_view& text, std::string_view literal) {
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  return true;
}

// Takes one JSON string from the front of `text`, without reading it.
bool skip_string(std::string_view& text) {
  if (text.empty() || text.front() != '"') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
  }
  return false;
}

std::optional<std::uint32_t> take_id(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  std::optional<std::uint32_t> id = parse_u32_decimal(text.substr(0, digits));
  text.remove_prefix(digits);
  return id;
}

// The error id of a call in a message too long to be read: found only in the layout the page
// scripts write (the key's member first, then the command, callback and error), and only with
// the right key, so that nothing is answered for a message of anyone else.
std::optional<std::uint32_t> oversized_call_error_id(std::string_view text,
                                                     std::string_view invoke_key) {
  if (!take(text, "{") || !take(text, write_json(std::string(kInvokeKeyField))) ||
      !take(text, ":\"")) {
    return std::nullopt;
  }
  const std::string_view presented = text.substr(0, invoke_key.size());
  text.remove_prefix(presented.size());
  if (!invoke_key_matches(presented, invoke_key) || !take(text, "\",\"cmd\":") ||
      !skip_string(text) || !take(text, ",\"callback\":") || !take_id(text) ||
      !take(text, ",\"error\":")) {
    return std::nullopt;
  }
  return take_id(text);
}

std::optional<std::string> refuse_oversized(std::string_view text, const BridgeState& state) {
  // One write, so the line cannot interleave with other output.
  const std::string line = "bridge: refused a posted message of " + std::to_string(text.size()) +
                           " bytes unread (the bound is " + std::to_string(kMaxMessageBytes) +
                           ")\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  const std::optional<std::uint32_t> error = oversized_call_error_id(text, state.invoke_key);
  if (!error) return std::nullopt;
  return run_callback_script(*error, nlohmann::json(message_too_large_text()));
}

}  // namespace

Result<InvokeRequest> parse_page_message(std::string_view text, std::string_view document_url) {
  Result<json> parsed = read_json(text);
  if (!parsed) return parsed.error();
  json& message = *parsed;
  if (!message.is_object()) return make_error("invalid message: expected a JSON object");

  InvokeRequest request;
  auto cmd = read_text(message, "cmd");
  if (!cmd) return cmd.error();
  request.cmd = std::move(*cmd);
  auto callback = read_id(message, "callback");
  if (!callback) return callback.error();
  request.callback = *callback;
  auto error = read_id(message, "error");
  if (!error) return error.error();
  request.error = *error;

  auto payload = message.find("payload");
  if (payload == message.end()) return missing_field("payload");

  if (auto options = message.find("options"); options != message.end() && !options->is_null()) {
    if (!options->is_object()) return wrong_type("options", "an object");
    if (auto headers = options->find("headers"); headers != options->end() && !headers->is_null()) {
      if (!headers->is_object()) return wrong_type("options.headers", "an object");
      for (const auto& [name, value] : headers->items()) {
        if (!value.is_string()) return wrong_type("options.headers", "a map of text to text");
        const std::string& v = value.get_ref<const std::string&>();
        if (is_header_name(name) && is_header_value(v)) request.headers.append(name, v);
      }
    }
    if (auto blocked = options->find("customProtocolIpcBlocked");
        blocked != options->end() && !blocked->is_null() && !blocked->is_boolean()) {
      return wrong_type("options.customProtocolIpcBlocked", "a boolean");
    }
  }

  auto key = read_text(message, kInvokeKeyField);
  if (!key) return key.error();
  request.invoke_key = std::move(*key);

  request.body = std::move(*payload);
  Result<net::Url> origin = net::Url::parse(document_url);
  if (origin) request.origin = std::move(origin).value();
  return request;
}

std::optional<std::string> handle_page_message(std::string_view text, std::string_view document_url,
                                               const WebViewContext& webview,
                                               const BridgeState& state, std::size_t max_escaped) {
  if (text.size() > kMaxMessageBytes) return refuse_oversized(text, state);
  Result<InvokeRequest> request = parse_page_message(text, document_url);
  if (!request) return console_error_script(request.error().message);
  DispatchOutcome outcome = dispatch(*request, webview, state);
  if (std::holds_alternative<NoReply>(outcome)) return std::nullopt;
  return reply_script(*request, std::get<InvokeReply>(outcome), max_escaped);
}

}  // namespace duvrel::bridge
