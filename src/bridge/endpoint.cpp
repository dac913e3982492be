#include "bridge/endpoint.h"

#include <string>
#include <string_view>
#include <utility>

#include "bridge/header_values.h"
#include "bridge/invoke_key_check.h"
#include "bridge/json_reader.h"
#include "bridge/page_names.h"
#include "bridge/protocol_texts.h"
#include "net/ascii.h"
#include "net/mime_type.h"
#include "net/percent_encoding.h"

namespace duvrel::bridge {
namespace {

constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kBytesType = "application/octet-stream";
constexpr std::string_view kTextType = "text/plain";
// The most headers an answer carries: content type, reply status and the two CORS headers.
constexpr std::size_t kMaxReplyHeaders = 4;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

net::Response text_response(std::uint16_t status, std::string_view text) {
  net::Response response;
  response.status = status;
  response.headers.reserve(kMaxReplyHeaders);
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

// The URL's path without its leading '/', or "" when there is none. (Written as loops: a search
// for any of a few characters costs a library call per character.)
std::string_view raw_command_path(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme_end + 3);
  std::size_t path_start = 0;
  while (path_start < rest.size() && rest[path_start] != '/' && rest[path_start] != '?' &&
         rest[path_start] != '#') {
    ++path_start;
  }
  if (path_start == rest.size() || rest[path_start] != '/') return {};
  rest = rest.substr(path_start + 1);
  std::size_t path_end = 0;
  while (path_end < rest.size() && rest[path_end] != '?' && rest[path_end] != '#') ++path_end;
  return rest.substr(0, path_end);
}

// The headers the endpoint reads, found in one pass over the request's fields; as with
// Headers::get, the first field of a name counts.
struct EndpointHeaders {
  std::optional<std::string_view> content_type;
  std::optional<std::string_view> invoke_key;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> callback;
  std::optional<std::string_view> error;
};

EndpointHeaders find_headers(const net::Headers& headers) {
  EndpointHeaders found;
  const std::pair<std::string_view, std::optional<std::string_view> EndpointHeaders::*> wanted[] = {
      {kContentType, &EndpointHeaders::content_type},
      {kInvokeKeyHeader, &EndpointHeaders::invoke_key},
      {"Origin", &EndpointHeaders::origin},
      {kCallbackHeader, &EndpointHeaders::callback},
      {kErrorHeader, &EndpointHeaders::error},
  };
  for (const auto& [name, value] : headers) {
    for (const auto& [wanted_name, member] : wanted) {
      std::optional<std::string_view>& slot = found.*member;
      if (!slot && name.size() == wanted_name.size() && net::ascii_iequals(name, wanted_name)) {
        slot = value;
      }
    }
  }
  return found;
}

Result<std::string_view> required_header(std::optional<std::string_view> value,
                                         std::string_view name) {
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

Result<std::uint32_t> id_header(std::optional<std::string_view> header, std::string_view name) {
  Result<std::string_view> value = required_header(header, name);
  if (!value) return value.error();
  std::optional<std::uint32_t> id = parse_u32_decimal(*value);
  if (!id) return make_error(format_text(kHeaderNotNumericText, name));
  return *id;
}

}  // namespace

Result<InvokeRequest> parse_endpoint_request(
    net::Request http, const std::function<bool(const InvokeRequest&)>& arguments_unread) {
  InvokeRequest request;
  const EndpointHeaders headers = find_headers(http.headers);
  // 1. Command key.
  request.cmd = net::percent_decode(raw_command_path(http.url));
  if (!net::is_valid_utf8(request.cmd)) request.cmd = net::utf8_sanitize(request.cmd);

  // 2. Content type: read now, compared at the body step. The two types the page scripts send
  // skip the MIME parser; it would read them as themselves.
  std::string_view essence = kBytesType;
  std::string parsed_essence;
  std::optional<net::MimeType> content_type;
  if (std::optional<std::string_view> value = headers.content_type;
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
  Result<std::string_view> key = required_header(headers.invoke_key, kInvokeKeyHeader);
  if (!key) return key.error();
  request.invoke_key = std::string(*key);

  // 4. Origin.
  std::optional<std::string_view> origin = headers.origin;
  if (!origin) return make_error(std::string(kMissingOriginText));
  if (!is_visible_ascii(*origin)) return make_error(std::string(kOriginNotStringText));
  Result<net::Url> origin_url = parse_origin(*origin);
  if (!origin_url) return make_error(std::string(kOriginNotUrlText));
  request.origin = std::move(origin_url).value();

  // 5, 6. Callback and error ids.
  Result<std::uint32_t> callback = id_header(headers.callback, kCallbackHeader);
  if (!callback) return callback.error();
  request.callback = *callback;
  Result<std::uint32_t> error = id_header(headers.error, kErrorHeader);
  if (!error) return error.error();
  request.error = *error;

  // 7. Body. Parameters do not change the type: "application/json; charset=utf-8" is JSON.
  if (essence == kBytesType) {
    request.body = std::move(http.body);
  } else if (essence == kJsonType) {
    if (http.body.empty()) {
      request.body = nlohmann::json::object();
    } else if (arguments_unread && arguments_unread(request)) {
      const std::string_view text(reinterpret_cast<const char*>(http.body.data()),
                                  http.body.size());
      if (Result<Unit> checked = check_json(text); !checked) return checked.error();
      request.body = nlohmann::json::object();
    } else {
      const std::string_view text(reinterpret_cast<const char*>(http.body.data()),
                                  http.body.size());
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
  response.headers.reserve(kMaxReplyHeaders);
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
    response.headers.reserve(kMaxReplyHeaders);
    response.headers.append("Access-Control-Allow-Headers", "*");
    return with_cors(std::move(response));
  }
  if (http.method != "POST") return with_cors(text_response(405, kOnlyPostAndOptionsText));
  if (webview == nullptr) return with_cors(text_response(500, kNoWebViewText));

  // A call that dispatch answers without reading its arguments (a wrong invoke key, a refusal)
  // has its body checked but not built: building it would cost more than the whole refusal.
  const auto arguments_unread = [&](const InvokeRequest& r) {
    return !invoke_key_matches(r.invoke_key, state.invoke_key) ||
           apply_gate(state.permissions, r.cmd, *webview, classify_origin(r.origin, *webview))
               .has_value();
  };
  Result<InvokeRequest> request = parse_endpoint_request(std::move(http), arguments_unread);
  if (!request) return with_cors(text_response(500, request.error().message));

  DispatchOutcome outcome = dispatch(*request, *webview, state);
  if (std::holds_alternative<NoReply>(outcome)) return std::nullopt;
  return with_cors(endpoint_reply(std::get<InvokeReply>(outcome)));
}

}  // namespace duvrel::bridge
