// The application's own origin inside every web view: the one place that names it. The web view
// hosts, the bridge and the permission checks take these texts from here.
#pragma once

#include <string_view>

namespace duvrel::assets {

// The window shell's local scheme: lower case, the same for every web view.
inline constexpr std::string_view kLocalScheme = "duvrel";

// "http://" + scheme + ".localhost"; the "https://" form when a web view uses the https scheme.
inline constexpr std::string_view kLocalOriginAddress = "http://duvrel.localhost";
inline constexpr std::string_view kSecureLocalOriginAddress = "https://duvrel.localhost";

// How a local-origin request reaches the handler once its address has been rewritten from
// "http://duvrel.<host>" to "duvrel://<host>": the local scheme, "://" and the host.
inline constexpr std::string_view kRewrittenLocalPrefix = "duvrel://localhost";

constexpr std::string_view local_origin_address(bool use_https_scheme) {
  return use_https_scheme ? kSecureLocalOriginAddress : kLocalOriginAddress;
}

static_assert(kLocalOriginAddress.substr(7, kLocalScheme.size()) == kLocalScheme &&
              kLocalOriginAddress.substr(7 + kLocalScheme.size()) == ".localhost");
static_assert(kSecureLocalOriginAddress.substr(8) == kLocalOriginAddress.substr(7));
static_assert(kRewrittenLocalPrefix.substr(0, kLocalScheme.size()) == kLocalScheme &&
              kRewrittenLocalPrefix.substr(kLocalScheme.size()) == "://localhost");

}  // namespace duvrel::assets
