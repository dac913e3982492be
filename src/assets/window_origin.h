// The window origin: the origin text a web view's local-origin answers carry in
// "Access-Control-Allow-Origin", fixed once from the address the web view starts at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/url.h"
#include "shell/window_entry.h"

namespace duvrel::assets {

// From the parts of a start address: "null" for data addresses and for http(s) without a host;
// scheme "://" host, plus ":" port when it is not the scheme's default, for http(s); and
// "http://" (or "https://" with the https-scheme setting) + scheme + ".localhost" otherwise.
std::string window_origin(std::string_view scheme, std::string_view host,
                          std::optional<std::uint16_t> port, bool use_https_scheme);

std::string window_origin(const net::Url& start_address, bool use_https_scheme);

// A window entry's web view starts at its external address, or, for a path inside the
// application, at the local origin address.
std::string window_origin(const shell::WindowEntry& window);

}  // namespace duvrel::assets
