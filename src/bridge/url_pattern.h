// URL patterns for remote grant contexts, in the sense of the URLPattern standard, reduced to
// what grants use: each of the eight components (protocol, username, password, hostname, port,
// pathname, search, hash) is literal text with `*` wildcards (any run, possibly empty) and must
// match the URL's component as a whole. Named groups, regular-expression groups, `{}` and
// modifiers (including "?", "+" or "*" right after a wildcard) are rejected at construction
// rather than misread as literals or as separators.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "net/url.h"

namespace duvrel::bridge {

// Per-component pattern texts; an absent component matches anything ("*").
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
};

class UrlPattern {
 public:
  static Result<UrlPattern> compile(const UrlPatternInit& init);
  // "protocol://hostname[:port][pathname][?search][#hash]". As in the standard's constructor
  // strings, components to the right of the last one given (search, hash) and the credentials
  // match anything, while an omitted port means the default port and an omitted pathname "/".
  static Result<UrlPattern> parse(std::string_view text);

  bool matches(const net::Url& url) const;

 private:
  // One component: the literal pieces between its wildcards (n stars give n + 1 pieces, some
  // possibly empty).
  struct Component {
    std::vector<std::string> pieces;
    bool matches(std::string_view value) const;
  };
  static Result<Component> compile_component(std::string_view name, std::string_view text,
                                             bool lower_case);

  enum Index { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash };
  std::array<Component, 8> components_;
};

}  // namespace duvrel::bridge
