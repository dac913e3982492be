#include "bridge/request_origin.h"

#include <string>
#include <string_view>

namespace duvrel::bridge {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_scheme_host(const std::string& host, std::string_view scheme) {
  return host.size() == scheme.size() + kLocalhostSuffix.size() &&
         host.compare(0, scheme.size(), scheme) == 0 &&
         host.compare(scheme.size(), std::string::npos, kLocalhostSuffix) == 0;
}

}  // namespace

bool is_local_origin(const net::Url& url, const WebViewContext& webview) {
  const std::string_view origin_scheme = webview.use_https_scheme ? "https" : "http";
  if (url.scheme() != origin_scheme) return false;
  const std::string& host = url.host();
  // 1. The local origin's scheme and host, whatever the port. (2. - same scheme, host and port -
  // is contained in 1.)
  if (is_scheme_host(host, webview.local_scheme)) return true;
  // 3. The host of any other custom scheme registered with the web view.
  for (const std::string& scheme : webview.custom_schemes) {
    if (scheme == webview.local_scheme) continue;
    if (is_scheme_host(host, scheme)) return true;
  }
  return false;
}

RequestOrigin classify_origin(const std::optional<net::Url>& url, const WebViewContext& webview) {
  if (!url) return RemoteOrigin{};
  if (is_local_origin(*url, webview)) return LocalOrigin{};
  return RemoteOrigin{&*url};
}

}  // namespace duvrel::bridge
