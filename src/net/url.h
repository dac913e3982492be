// A URL parsed by the WHATWG URL Standard's basic URL parser (without state overrides), with
// its serialisations. Security decisions compare `origin()` strings, so the parser never fails
// open: anything it cannot handle exactly as a browser would (non-ASCII hosts, which need IDNA)
// is a parse error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace duvrel::net {

class Url {
 public:
  // Parses `input` against `base` (nullptr: no base). Any bytes are accepted; invalid UTF-8 is
  // read as U+FFFD. Errors are short texts such as "invalid port",
  // "relative URL without a base" or "unsupported non-ASCII host".
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);

  // Lower-case scheme without the ':' ("https").
  const std::string& scheme() const { return scheme_; }
  // http, https, ws, wss, ftp, file.
  bool is_special() const;

  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }

  bool has_host() const { return host_.has_value(); }
  // Serialised host: "example.com", "192.168.0.1", "[::1]", or "" when there is none (or the
  // empty host of some file: URLs).
  const std::string& host() const;
  // The port, or nullopt when absent or equal to the scheme's default port.
  std::optional<std::uint16_t> port() const { return port_; }

  // Serialised path: "/a/b" for hierarchical URLs, the opaque text for "data:text/plain,x".
  const std::string& path() const { return path_; }
  bool has_opaque_path() const { return opaque_path_; }
  // Without the leading '?' / '#'; nullopt when the URL has none (an empty one is "").
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  std::string href() const;
  // "https://example.com", "http://duvrel.localhost:8080"; "null" for opaque origins (every
  // scheme but http(s), ws(s) and ftp, and blob: URLs whose inner URL is not http(s) or file).
  std::string origin() const;

  // The JavaScript URL object's views of the same data.
  std::string protocol() const { return scheme_ + ":"; }
  std::string host_with_port() const;  // `host` getter: "example.com:8080"
  const std::string& hostname() const { return host(); }
  std::string port_text() const;  // "" or "8080"
  const std::string& pathname() const { return path_; }
  std::string search() const;  // "" or "?x"
  std::string hash() const;    // "" or "#x"

  friend bool operator==(const Url&, const Url&) = default;

 private:
  Url() = default;
  friend class UrlParser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The scheme's default port (80 for http and ws, 443 for https and wss, 21 for ftp).
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace duvrel::net
