#include "shell/browser_arguments.h"

#include <cstdint>

#include "shell/webview_constants.h"

namespace duvrel::shell {
namespace {

std::string proxy_argument(const net::Url& proxy) {
  // The URL parser drops a port equal to the scheme's default, so put it back for the switch.
  const std::uint16_t port = proxy.port().value_or(proxy.scheme() == "http" ? 80 : 1080);
  return std::string(kProxyArgument) + proxy.scheme() + "://" + proxy.host() + ":" +
         std::to_string(port);
}

}  // namespace

std::string browser_arguments(const WindowEntry& entry) {
  if (entry.additional_browser_args) return *entry.additional_browser_args;
  // Autoplay without a gesture is a fixed attribute of the web view.
  std::string arguments = std::string(kDisableFeaturesArgument) + std::string(kAutoplayArgument);
  if (entry.proxy_url &&
      (entry.proxy_url->scheme() == "http" || entry.proxy_url->scheme() == "socks5")) {
    arguments += proxy_argument(*entry.proxy_url);
  }
  return arguments;
}

}  // namespace duvrel::shell
