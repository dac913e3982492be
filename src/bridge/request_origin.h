// Whether a request's origin is the application's own (local) or anything else (remote). Used
// only for the permission decision.
#pragma once

#include <optional>
#include <variant>

#include "bridge/webview_context.h"
#include "net/url.h"

namespace duvrel::bridge {

struct LocalOrigin {};
// Borrows the request's origin URL for the length of one decision.
struct RemoteOrigin {
  // Null when the origin could not be read as a URL; such an origin matches no URL pattern.
  const net::Url* url = nullptr;
};
using RequestOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// The local-origin test on an origin URL, under the web view's local scheme and https setting.
bool is_local_origin(const net::Url& url, const WebViewContext& webview);

// Classifies an origin URL (absent: unreadable, hence remote). A remote result refers to `url`.
RequestOrigin classify_origin(const std::optional<net::Url>& url, const WebViewContext& webview);

}  // namespace duvrel::bridge
