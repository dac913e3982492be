// Whether a request's origin is the application's own (local) or anything else (remote). Used
// only for the permission decision.
#pragma once

#include <optional>
#include <variant>

#include "bridge/webview_context.h"
#include "net/url.h"

namespace duvrel::bridge {

struct LocalOrigin {};
struct RemoteOrigin {
  // Absent when the origin could not be read as a URL; such an origin matches no URL pattern.
  std::optional<net::Url> url;
};
using RequestOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// The local-origin test on an origin URL, under the web view's local scheme and https setting.
bool is_local_origin(const net::Url& url, const WebViewContext& webview);

// Classifies an origin URL (absent: unreadable, hence remote).
RequestOrigin classify_origin(std::optional<net::Url> url, const WebViewContext& webview);

}  // namespace duvrel::bridge
