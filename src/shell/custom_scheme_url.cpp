#include "shell/custom_scheme_url.h"

namespace duvrel::shell {

std::optional<std::string> rewrite_custom_scheme_url(std::string_view url, std::string_view scheme,
                                                     bool use_https_scheme) {
  const std::string_view web_scheme = use_https_scheme ? "https://" : "http://";
  if (!url.starts_with(web_scheme)) return std::nullopt;
  std::string_view rest = url.substr(web_scheme.size());
  if (!rest.starts_with(scheme) || rest.size() == scheme.size() || rest[scheme.size()] != '.') {
    return std::nullopt;
  }
  rest.remove_prefix(scheme.size() + 1);
  std::string out(scheme);
  out.append("://").append(rest);
  return out;
}

}  // namespace duvrel::shell
