#include "shell/webview_bridge.h"

#include <utility>
#include <variant>

#include "assets/local_scheme.h"
#include "bridge/endpoint.h"
#include "bridge/message_channel.h"
#include "bridge/message_limits.h"
#include "bridge/page_names.h"
#include "bridge/page_scripts.h"
#include "shell/custom_scheme_url.h"

namespace duvrel::shell {
namespace {

// The local origin fixes its window origin from an entry; only the address and the https
// setting count.
WindowEntry entry_for_local_origin(const WebViewIdentity& identity) {
  WindowEntry entry;
  entry.label = identity.window_label;
  entry.url = identity.start_address;
  entry.use_https_scheme = identity.use_https_scheme;
  return entry;
}

nlohmann::json pattern_value(const manifest::PagePattern& pattern) {
  if (const auto* isolation = std::get_if<manifest::IsolationPattern>(&pattern)) {
    return {{"pattern", "isolation"}, {"options", {{"dir", isolation->folder}}}};
  }
  return {{"pattern", bridge::kBrownfieldPattern}};
}

net::Response not_ours(std::string_view url) {
  net::Response response;
  response.status = 404;
  response.headers.append("Content-Type", "text/plain");
  const std::string body = "no handler for " + std::string(url);
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace

WebViewIdentity WebViewIdentity::of(const WindowEntry& entry) {
  return WebViewIdentity{entry.label, entry.label, entry.url, entry.use_https_scheme};
}

WebViewBridge::WebViewBridge(const manifest::Manifest& app_manifest,
                             const bridge::PluginRegistry& plugins, std::string_view invoke_key,
                             std::string_view init_script, WebViewIdentity identity)
    : invoke_key_(invoke_key),
      state_{invoke_key_, app_manifest.permissions, plugins},
      local_origin_(manifest::local_origin_settings(app_manifest),
                    entry_for_local_origin(identity)) {
  context_.window_label = identity.window_label;
  context_.webview_label = identity.webview_label;
  context_.use_https_scheme = identity.use_https_scheme;

  bridge::WebViewScriptSettings settings;
  settings.window_label = identity.window_label;
  settings.webview_label = identity.webview_label;
  settings.use_https_scheme = identity.use_https_scheme;
  settings.freeze_prototype = app_manifest.security.freeze_prototype;
  settings.pattern = pattern_value(app_manifest.security.pattern);
  page_scripts_ = bridge::make_page_scripts(settings, init_script, plugins);
}

std::vector<std::string> WebViewBridge::page_scripts() const { return page_scripts_; }

RequestHandling WebViewBridge::handle_request(net::Request request, net::Responder responder) {
  const bool https = context_.use_https_scheme;
  if (auto url = rewrite_custom_scheme_url(request.url, bridge::kEndpointScheme, https)) {
    request.url = std::move(*url);
    std::optional<net::Response> answer = bridge::handle_endpoint_request(
        std::move(request), webview_alive() ? &context_ : nullptr, state_);
    if (!answer) {
      hold(std::move(responder));
      return RequestHandling::no_answer;
    }
    responder(std::move(*answer));
    return RequestHandling::answered;
  }
  if (auto url = rewrite_custom_scheme_url(request.url, assets::kLocalScheme, https)) {
    request.url = std::move(*url);
    local_origin_.serve_local_request(std::move(request), std::move(responder));
    return RequestHandling::answered;
  }
  responder(not_ours(request.url));
  return RequestHandling::answered;
}

std::size_t WebViewBridge::body_limit(std::string_view url) const {
  const bool https = context_.use_https_scheme;
  if (rewrite_custom_scheme_url(url, bridge::kEndpointScheme, https)) {
    return bridge::kMaxMessageBytes;
  }
  return 0;  // the local origin answers every request alike, whatever it carries
}

void WebViewBridge::hold(net::Responder responder) {
  net::Responder evicted;
  {
    std::lock_guard lock(held_mutex_);
    held_.push_back(std::move(responder));
    if (held_.size() > kMaxHeldRequests) {
      evicted = std::move(held_.front());
      held_.pop_front();
    }
  }
  // Outside the lock: a host may answer at once, and that may reach this bridge again.
  if (evicted) evicted(net::Response::failure());
}

void WebViewBridge::release_held_requests() {
  std::deque<net::Responder> released;
  {
    std::lock_guard lock(held_mutex_);
    released.swap(held_);
  }
  for (net::Responder& responder : released) responder(net::Response::failure());
}

std::size_t WebViewBridge::held_requests() const {
  std::lock_guard lock(held_mutex_);
  return held_.size();
}

void WebViewBridge::webview_gone() {
  alive_.store(false);
  // The host ends what it still holds with the web view; the responders go uncalled.
  std::deque<net::Responder> dropped;
  std::lock_guard lock(held_mutex_);
  dropped.swap(held_);
}

std::optional<std::string> WebViewBridge::handle_message(std::string_view text,
                                                         std::string_view document_url) {
  if (!webview_alive()) return std::nullopt;
  return bridge::handle_page_message(text, document_url, context_, state_);
}

}  // namespace duvrel::shell
