#include "assets/window_origin.h"

#include <variant>

#include "assets/local_scheme.h"

namespace duvrel::assets {

std::string window_origin(std::string_view scheme, std::string_view host,
                          std::optional<std::uint16_t> port, bool use_https_scheme) {
  if (scheme == "data") return "null";
  if (scheme == "http" || scheme == "https") {
    if (host.empty()) return "null";
    std::string origin(scheme);
    origin.append("://").append(host);
    if (port && port != net::default_port(scheme)) origin.append(":").append(std::to_string(*port));
    return origin;
  }
  std::string origin(use_https_scheme ? "https://" : "http://");
  origin.append(scheme).append(".localhost");
  return origin;
}

std::string window_origin(const net::Url& start_address, bool use_https_scheme) {
  return window_origin(start_address.scheme(), start_address.host(), start_address.port(),
                       use_https_scheme);
}

std::string window_origin(const shell::WindowEntry& window) {
  if (const auto* external = std::get_if<shell::ExternalUrl>(&window.url)) {
    return window_origin(external->url, window.use_https_scheme);
  }
  return std::string(local_origin_address(window.use_https_scheme));
}

}  // namespace duvrel::assets
