// A bridge as the program sets it up (built-in permission set and plugins, the main web view),
// plus helpers to build requests.
#pragma once

#include <string>
#include <string_view>

#include "bridge/dispatch.h"
#include "bridge/page_names.h"
#include "bridge/permission_set.h"
#include "bridge/plugin_registry.h"
#include "manifest/constants.h"
#include "net/http.h"
#include "net/percent_encoding.h"
#include "net/url.h"

namespace duvrel::bridge::testing {

inline constexpr std::string_view kKey = "k3Y.a0b1c2d3e4f5g6h7";  // 20 characters
inline constexpr std::string_view kLocalOrigin = "http://duvrel.localhost";

inline std::string service_origin() {
  return net::Url::parse(manifest::kServiceStartAddress)->origin();
}

inline WebViewContext main_webview() {
  WebViewContext webview;
  webview.window_label = "main";
  webview.webview_label = "main";
  return webview;
}

struct BridgeSetup {
  PermissionSet permissions = make_permission_set();
  PluginRegistry plugins = make_builtin_plugins({"/*path*/", "/*event*/", "/*window*/"});
  WebViewContext webview = main_webview();

  BridgeState state() const { return BridgeState{kKey, permissions, plugins}; }
};

inline std::string endpoint_url(std::string_view command_key) {
  return "http://ipc.localhost/" + net::percent_encode(command_key, net::EncodeSet::kComponent);
}

// A well-formed endpoint POST from `origin` with a JSON body.
inline net::Request endpoint_post(std::string_view command_key,
                                  std::string origin = service_origin(),
                                  std::string_view key = kKey) {
  net::Request r;
  r.method = "POST";
  r.url = endpoint_url(command_key);
  r.headers.append("Content-Type", "application/json");
  r.headers.append(std::string(kCallbackHeader), "1001");
  r.headers.append(std::string(kErrorHeader), "1002");
  r.headers.append(std::string(kInvokeKeyHeader), std::string(key));
  r.headers.append("Origin", std::move(origin));
  const std::string body = R"({"a":1})";
  r.body.assign(body.begin(), body.end());
  return r;
}

inline std::string body_text(const net::Response& r) {
  return std::string(r.body.begin(), r.body.end());
}

inline std::string not_allowed(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}
inline std::string not_found(std::string_view key) {
  return "Command " + std::string(key) + " not found";
}

}  // namespace duvrel::bridge::testing
