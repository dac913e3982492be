#include "assets/local_origin.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_key.h"
#include "assets/content_security_policy.h"
#include "assets/content_type.h"
#include "assets/local_scheme.h"
#include "assets/window_origin.h"
#include "common/task_runtime.h"
#include "net/ascii.h"
#include "net/percent_encoding.h"

namespace duvrel::assets {

struct LocalOrigin::State {
  LocalOriginSettings settings;
  std::string window_origin;
};

namespace {

constexpr std::string_view kAllowOrigin = "Access-Control-Allow-Origin";
constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kPolicy = "Content-Security-Policy";
constexpr std::string_view kFailureType = "text/plain";
constexpr std::string_view kNotFound = "asset not found: ";
// Served for the empty path, and tried last for every other.
constexpr std::string_view kIndexPath = "index.html";

// The manifest's response-header settings, added in this order when set; the custom header of
// those settings comes last under its own name.
constexpr std::string_view kConfigurableHeaders[] = {
    "Access-Control-Allow-Credentials",
    "Access-Control-Allow-Headers",
    "Access-Control-Allow-Methods",
    "Access-Control-Expose-Headers",
    "Access-Control-Max-Age",
    "Cross-Origin-Embedder-Policy",
    "Cross-Origin-Opener-Policy",
    "Cross-Origin-Resource-Policy",
    "Permissions-Policy",
    "Service-Worker-Allowed",
    "Timing-Allow-Origin",
    "X-Content-Type-Options",
    "Duvrel-Custom-Header",
};

// What follows "duvrel://localhost" and its port, if any, in the address, without query and
// fragment. Every port is the same local origin, so "localhost:8080/app.js" has the path
// "/app.js"; any other host (including one that merely starts with "localhost") has the empty
// path.
std::string_view request_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.starts_with(kRewrittenLocalPrefix)) return {};
  std::string_view rest = url.substr(kRewrittenLocalPrefix.size());
  if (rest.starts_with(':')) {
    const std::size_t digits = rest.find_first_not_of("0123456789", 1);
    rest = digits == std::string_view::npos ? std::string_view() : rest.substr(digits);
  }
  return rest.starts_with('/') ? rest : std::string_view();
}

// A field value as the Fetch Standard allows it: no NUL, CR or LF, no surrounding whitespace.
bool is_valid_header_value(std::string_view v) {
  if (v.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
  return v.empty() ||
         (v.front() != ' ' && v.front() != '\t' && v.back() != ' ' && v.back() != '\t');
}

// Adds the configured headers; a setting the answer cannot carry gives the failure's text.
std::optional<std::string> add_configured_headers(
    const std::optional<std::map<std::string, std::string>>& settings, net::Headers& headers) {
  if (!settings) return std::nullopt;
  for (const auto& [name, value] : *settings) {
    bool known = false;
    for (std::string_view h : kConfigurableHeaders) known = known || net::ascii_iequals(h, name);
    if (!known) return "unsupported response header setting: " + name;
  }
  for (std::string_view h : kConfigurableHeaders) {
    for (const auto& [name, value] : *settings) {
      if (!net::ascii_iequals(h, name)) continue;
      if (!is_valid_header_value(value)) return "invalid value for header " + std::string(h);
      headers.append(std::string(h), value);
    }
  }
  return std::nullopt;
}

net::Response failure(std::string_view message, const std::string& window_origin) {
  net::Response r;
  r.status = 500;
  r.version = net::HttpVersion::http11;
  r.headers.append(std::string(kContentType), std::string(kFailureType));
  r.headers.append(std::string(kAllowOrigin), window_origin);
  r.body.assign(message.begin(), message.end());
  return r;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

net::Response answer_request(const LocalOrigin::State& state, const net::Request& request);

}  // namespace

LocalOrigin::LocalOrigin(LocalOriginSettings settings, const shell::WindowEntry& window)
    : state_(std::make_shared<const State>(State{settings, assets::window_origin(window)})) {}

const std::string& LocalOrigin::window_origin() const { return state_->window_origin; }

net::Response LocalOrigin::answer(const net::Request& request) const {
  return answer_request(*state_, request);
}

void LocalOrigin::serve_local_request(net::Request request, net::Responder responder) const {
  TaskRuntime::instance().spawn(
      [state = state_, request = std::move(request), responder = std::move(responder)] {
        responder(answer_request(*state, request));
      });
}

namespace {

net::Response answer_request(const LocalOrigin::State& state, const net::Request& request) {
  const LocalOriginSettings& settings = state.settings;
  std::string_view raw_path = request_path(request.url);

  net::Response r;
  r.status = 200;
  r.version = net::HttpVersion::http11;
  if (auto error = add_configured_headers(settings.headers, r.headers)) {
    return failure(*error, state.window_origin);
  }
  r.headers.append(std::string(kAllowOrigin), state.window_origin);

  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
  std::string path = net::utf8_sanitize(net::percent_decode(raw_path));
  if (path.empty()) {
    path = kIndexPath;
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The path itself, as a page, as a folder's index, and finally the offline page; the key of
  // the last attempt is the one that answered.
  std::string key;
  std::optional<std::vector<std::uint8_t>> body;
  for (int attempt = 0; attempt < 4 && !body; ++attempt) {
    switch (attempt) {
      case 0:
        key = asset_key_from_path(path);
        break;
      case 1:
        key = asset_key_from_path(path + ".html");
        break;
      case 2:
        key = asset_key_from_path(path + "/index.html");
        break;
      default:
        key = asset_key_from_path(kIndexPath);
        break;
    }
    body = settings.assets.load(key);
  }
  if (!body) return failure(std::string(kNotFound) + path, state.window_origin);

  // HTML goes out as UTF-8 text; a stored page that is not valid UTF-8 is repaired, not refused.
  // A configured policy goes with every HTML answer, never with other files; one the header
  // cannot carry fails the answer rather than being left out.
  if (key.ends_with(".html")) {
    if (!net::is_valid_utf8(as_text(*body))) {
      const std::string repaired = net::utf8_sanitize(as_text(*body));
      body->assign(repaired.begin(), repaired.end());
    }
    if (settings.csp) {
      const auto value = policy_header_value(*settings.csp, settings.csp_modification,
                                             settings.assets.policy_hashes(key));
      if (!value) return failure(value.error().message, state.window_origin);
      if (!value->empty()) r.headers.append(std::string(kPolicy), *value);
    }
  }
  r.headers.append(std::string(kContentType), std::string(content_type_for(path, *body)));
  r.body = std::move(*body);
  return r;
}

}  // namespace

}  // namespace duvrel::assets
