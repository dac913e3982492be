#include "bridge/endpoint.h"

#include <string>
#include <string_view>
#include <utility>

#include "bridge/header_values.h"
#include "bridge/json_reader.h"
#include "bridge/page_names.h"
#include "bridge/protocol_texts.h"
#include "net/mime_type.h"
#include "net/percent_encoding.h"

namespace duvrel::bridge {
namespace {

constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kBytesType = "application/octet-stream";
constexpr std::string_view kTextType = "text/plain";

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

net::Response text_response(std::uint16_t status, std::string_view text) {
  net::Response response;
  response.status = status;
  response.headers.append(std::string(kContentType), std::string(kTextType));
  response.body = bytes_of(text);
  return response;
}

// Every answer, of whatever kind, lets any origin read it and its reply-status header.
net::Response with_cors(net::Response response) {
  response.headers.append("Access-Control-Allow-Origin", "*");
  response.headers.append("Access-Control-Expose-Headers", std::string(kReplyStatusHeader));
  return response;
}

// The URL's path without its leading '/', or "" when there is none.
std::string_view raw_command_path(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme_end + 3);
  const std::size_t path_start = rest.find_first_of("/?#");
  if (path_start == std::string_view::npos || rest[path_start] != '/') return {};
  rest = rest.substr(path_start + 1);
  return rest.substr(0, rest.find_first_of("?#"));
}

Result<std::string_view> required_header(const net::Headers& headers, std::string_view name) {
  std::optional<std::string_view> value = headers.get(name);
  if (!value) return make_error(format_text(kMissingHeaderText, name));
  if (!is_visible_ascii(*value)) return make_error(format_text(kHeaderNotStringText, name));
  return *value;
}

// Every call from a document carries the same Origin, so the last one parsed on this thread is
// kept: the URL parser is the largest cost of a refused call after the body itself. Parsing is
// deterministic, so the memo never changes an answer.
Result<net::Url> parse_origin(std::string_view text) {
  struct Memo {
    std::string text;
    std::optional<net::Url> url;
  };
  thread_local Memo memo;
  if (memo.url && memo.text == text) return *memo.url;
  Result<net::Url> url = net::Url::parse(text);
  if (url) {
    memo.text.assign(text);
    memo.url = *url;
  }
  return url;
}

Result<std::uint32_t> id_header(const net::Headers& headers, std::string_view name) {
  Result<std::string_view> value = required_header(headers, name);
  if (!value) return value.error();
  std::optional<std::uint32_t> id = parse_u32_decimal(*value);
  if (!id) return make_error(format_text(kHeaderNotNumericText, name));
  return *id;
}

}  // namespace

Result<InvokeRequest> parse_endpoint_request(net::Request http) {
  InvokeRequest request;
  // 1. Command key.
  request.cmd = net::percent_decode(raw_command_path(http.url));
  if (!net::is_valid_utf8(request.cmd)) request.cmd = net::utf8_sanitize(request.cmd);

  // 2. Content type: read now, compared at the body step. The two types the page scripts send
  // skip the MIME parser; it would read them as themselves.
  std::string_view essence = kBytesType;
  std::string parsed_essence;
  std::optional<net::MimeType> content_type;
  if (std::optional<std::string_view> value = http.headers.get(kContentType);
      value && is_visible_ascii(*value)) {
    if (*value == kJsonType || *value == kBytesType) {
      essence = *value;
    } else {
      Result<net::MimeType> parsed = net::MimeType::parse(*value);
      if (!parsed) return make_error(std::string(kUnknownContentTypeText));
      parsed_essence = parsed->essence();
      essence = parsed_essence;
      content_type = std::move(parsed).value();
    }
  }

  // 3. Invoke key (an empty value is accepted here and refused by dispatch).
  Result<std::string_view> key = required_header(http.headers, kInvokeKeyHeader);
  if (!key) return key.error();
  request.invoke_key = std::string(*key);

  // 4. Origin.
  std::optional<std::string_view> origin = http.headers.get("Origin");
  if (!origin) return make_error(std::string(kMissingOriginText));
  if (!is_visible_ascii(*origin)) return make_error(std::string(kOriginNotStringText));
  Result<net::Url> origin_url = parse_origin(*origin);
  if (!origin_url) return make_error(std::string(kOriginNotUrlText));
  request.origin = std::move(origin_url).value();

  // 5, 6. Callback and error ids.
  Result<std::uint32_t> callback = id_header(http.headers, kCallbackHeader);
  if (!callback) return callback.error();
  request.callback = *callback;
  Result<std::uint32_t> error = id_header(http.headers, kErrorHeader);
  if (!error) return error.error();
  request.error = *error;

  // 7. Body. Parameters do not change the type: "application/json; charset=utf-8" is JSON.
  if (essence == kBytesType) {
    request.body = std::move(http.body);
  } else if (essence == kJsonType) {
    if (http.body.empty()) {
      request.body = nlohmann::json::object();
    } else {
      const std::string_view text(reinterpret_cast<const char*>(http.body.data()), http.body.size());
      Result<nlohmann::json> value = read_json(text);
      if (!value) return value.error();
      request.body = std::move(value).value();
    }
  } else {
    return make_error(format_text(kNotImplementedContentTypeText, content_type->serialize()));
  }

  request.headers = std::move(http.headers);
  return request;
}

net::Response endpoint_reply(const InvokeReply& reply) {
  net::Response response;
  response.status = 200;
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&reply.body)) {
    response.headers.append(std::string(kContentType), std::string(kBytesType));
    response.body = *bytes;
  } else {
    response.headers.append(std::string(kContentType), std::string(kJsonType));
    response.body = bytes_of(write_json(std::get<nlohmann::json>(reply.body)));
  }
  response.headers.append(std::string(kReplyStatusHeader), reply.ok ? "ok" : "error");
  return response;
}

std::optional<net::Response> handle_endpoint_request(net::Request http,
                                                     const WebViewContext* webview,
                                                     const BridgeState& state) {
  if (http.method == "OPTIONS") {
    net::Response response;
    response.status = 200;
    response.headers.append("Access-Control-Allow-Headers", "*");
    return with_cors(std::move(response));
  }
  if (http.method != "POST") return with_cors(text_response(405, kOnlyPostAndOptionsText));
  if (webview == nullptr) return with_cors(text_response(500, kNoWebViewText));

  Result<InvokeRequest> request = parse_endpoint_request(std::move(http));
  if (!request) return with_cors(text_response(500, request.error().message));

  DispatchOutcome outcome = dispatch(*request, *webview, state);
  if (std::holds_alternative<NoReply>(outcome)) return std::nullopt;
  return with_cors(endpoint_reply(std::get<InvokeReply>(outcome)));
}

}  // namespace duvrel::bridge
