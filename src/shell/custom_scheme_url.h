// The web view reports requests for the application's schemes at addresses of the form
// http://<scheme>.<rest> (https:// when the web view uses the https scheme); the handlers take
// them as <scheme>://<rest>. This is the one place that rewrites them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duvrel::shell {

// `url` in the form the handlers take, or nothing when it is not an address of `scheme` (in the
// web view's http or https form).
std::optional<std::string> rewrite_custom_scheme_url(std::string_view url, std::string_view scheme,
                                                     bool use_https_scheme);

}  // namespace duvrel::shell
