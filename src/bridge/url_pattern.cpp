#include "bridge/url_pattern.h"

#include <utility>

#include "net/ascii.h"

namespace duvrel::bridge {
namespace {

// The standard reads "?", "+" and "*" right after a wildcard as a modifier of it (with "?", the
// "/" before the wildcard becomes optional too). Found anywhere in the text: checked before the
// text is split, where a "?" would otherwise be taken for the start of the search component.
std::optional<Error> modifier_after_wildcard(std::string_view where, std::string_view text) {
  for (std::size_t i = text.find('*'); i != std::string_view::npos && i + 1 < text.size();
       i = text.find('*', i + 1)) {
    const char next = text[i + 1];
    if (next == '?' || next == '+' || next == '*') {
      return make_error("unsupported URL pattern modifier '*" + std::string(1, next) + "' in " +
                        std::string(where) + ": " + std::string(text));
    }
  }
  return std::nullopt;
}

}  // namespace

Result<UrlPattern::Component> UrlPattern::compile_component(std::string_view name,
                                                            std::string_view text,
                                                            bool lower_case) {
  if (auto modifier = modifier_after_wildcard(std::string(name) + " pattern", text))
    return *modifier;
  Component c;
  c.pieces.emplace_back();
  for (char ch : text) {
    switch (ch) {
      case '*':
        c.pieces.emplace_back();
        continue;
      case ':':
      case '(':
      case ')':
      case '{':
      case '}':
      case '?':
      case '+':
      case '\\':
        return make_error("unsupported URL pattern syntax '" + std::string(1, ch) + "' in " +
                          std::string(name) + " pattern: " + std::string(text));
      default:
        break;
    }
    if (lower_case) ch = net::ascii_lower(ch);
    c.pieces.back().push_back(ch);
  }
  return c;
}

bool UrlPattern::Component::matches(std::string_view value) const {
  if (pieces.size() == 1) return value == pieces[0];
  const std::string& front = pieces.front();
  const std::string& back = pieces.back();
  if (value.size() < front.size() + back.size()) return false;
  if (value.substr(0, front.size()) != front) return false;
  if (value.substr(value.size() - back.size()) != back) return false;
  // The pieces between stars, each at its leftmost place after the one before: taking the
  // leftmost occurrence never loses a match, since a star can absorb whatever lies between.
  const std::string_view middle = value.substr(0, value.size() - back.size());
  std::size_t pos = front.size();
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t found = middle.find(pieces[i], pos);
    if (found == std::string_view::npos) return false;
    pos = found + pieces[i].size();
  }
  return true;
}

Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init) {
  UrlPattern pattern;
  const std::pair<const std::optional<std::string>*, std::string_view> parts[] = {
      {&init.protocol, "protocol"}, {&init.username, "username"}, {&init.password, "password"},
      {&init.hostname, "hostname"}, {&init.port, "port"},         {&init.pathname, "pathname"},
      {&init.search, "search"},     {&init.hash, "hash"}};
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string text = parts[i].first->value_or("*");
    // Schemes and host names are case-insensitive in URLs and lower case once parsed.
    const bool lower = i == kProtocol || i == kHostname;
    auto c = compile_component(parts[i].second, text, lower);
    if (!c) return c.error();
    pattern.components_[i] = std::move(c).value();
  }
  return pattern;
}

Result<UrlPattern> UrlPattern::parse(std::string_view text) {
  if (auto modifier = modifier_after_wildcard("URL pattern", text)) return *modifier;
  const std::size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) {
    return make_error("URL pattern needs a protocol and \"://\": " + std::string(text));
  }
  UrlPatternInit init;
  init.protocol = std::string(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);

  std::string_view hash, search;
  bool has_hash = false, has_search = false;
  if (std::size_t h = rest.find('#'); h != std::string_view::npos) {
    hash = rest.substr(h + 1);
    rest = rest.substr(0, h);
    has_hash = true;
  }
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    search = rest.substr(q + 1);
    rest = rest.substr(0, q);
    has_search = true;
  }
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path =
      slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  std::string_view port;
  if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return make_error("URL pattern has no hostname: " + std::string(text));
  init.hostname = std::string(authority);
  init.port = std::string(port);
  init.pathname = std::string(path);
  if (has_search) init.search = std::string(search);
  if (has_hash) init.hash = std::string(hash);
  return compile(init);
}

bool UrlPattern::matches(const net::Url& url) const {
  const std::string empty;
  return components_[kProtocol].matches(url.scheme()) &&
         components_[kUsername].matches(url.username()) &&
         components_[kPassword].matches(url.password()) &&
         components_[kHostname].matches(url.host()) &&
         components_[kPort].matches(url.port_text()) &&
         components_[kPathname].matches(url.path()) &&
         components_[kSearch].matches(url.query().value_or(empty)) &&
         components_[kHash].matches(url.fragment().value_or(empty));
}

}  // namespace duvrel::bridge
