// Feeds arbitrary request addresses to the local origin with the program's own asset table:
// URL -> path -> key -> type. Checked for every input:
//  - every request is answered with the offline page, status 200, and exactly the headers
//    "Access-Control-Allow-Origin" (the window origin) and "Content-Type";
//  - the type follows the requested path, worked out here independently: the path after
//    "duvrel://localhost" and an optional port (empty for any other host), cut before "?"/"#",
//    one trailing "/" dropped, percent-decoded, one leading "/" dropped; its extension (after the
//    last ".", ASCII lower case) names a text kind, or else the page is sniffed as "text/html";
//  - a port, a query and a fragment never change the answer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assets/builtin_assets.h"
#include "assets/local_origin.h"
#include "manifest/manifest.h"
#include "net/ascii.h"
#include "net/url.h"

namespace {

using namespace duvrel;

[[noreturn]] void fail(const char* what, std::string_view address, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  address: %.*s\n  detail:  %.*s\n", what,
               static_cast<int>(address.size()), address.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

struct Fixture {
  manifest::Manifest app;
  std::vector<std::uint8_t> page;
  assets::LocalOrigin* origin = nullptr;

  Fixture() {
    app.assets = assets::builtin_assets();
    page = *app.assets.load("/index.html");
    shell::WindowEntry window;
    window.url = shell::ExternalUrl{*net::Url::parse("https://app.example.com/home")};
    origin = new assets::LocalOrigin(manifest::local_origin_settings(app), window);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The type the local origin's rules give for this address, with a page that sniffs as HTML.
std::string expected_type(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  std::string_view path;
  constexpr std::string_view kPrefix = "duvrel://localhost";
  if (address.substr(0, kPrefix.size()) == kPrefix) {
    std::string_view rest = address.substr(kPrefix.size());
    if (!rest.empty() && rest[0] == ':') {
      std::size_t digits = 1;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      rest.remove_prefix(digits);
    }
    if (!rest.empty() && rest[0] == '/') path = rest;
  }
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
      i += 2;
    } else {
      decoded.push_back(path[i]);
    }
  }
  // Invalid UTF-8 becomes U+FFFD, which has no "." and no ASCII letter: it cannot change the
  // extension's text kind, so it is left as it is here.
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  // A path without "." is its own extension.
  std::string extension = decoded.empty() ? std::string("index.html") : decoded;
  if (const std::size_t dot = extension.rfind('.'); dot != std::string::npos)
    extension.erase(0, dot + 1);
  extension = net::ascii_lowered(extension);
  static const std::pair<std::string_view, std::string_view> kTextKinds[] = {
      {"css", "text/css"},          {"less", "text/css"},
      {"sass", "text/css"},         {"styl", "text/css"},
      {"csv", "text/csv"},          {"html", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"json", "application/json"}, {"jsonld", "application/ld+json"},
      {"svg", "image/svg+xml"},     {"txt", "text/plain"},
  };
  for (const auto& [ext, type] : kTextKinds) {
    if (extension == ext) return std::string(type);
  }
  return "text/html";
}

void check(const std::string& address) {
  const Fixture& f = fixture();
  net::Request request;
  request.url = address;
  const net::Response r = f.origin->answer(request);
  if (r.status != 200) fail("status is not 200", address, std::to_string(r.status));
  if (r.body != f.page) fail("body is not the offline page", address, "");
  const std::string type = expected_type(address);
  const std::vector<net::Headers::Field> headers = {
      {"Access-Control-Allow-Origin", "https://app.example.com"}, {"Content-Type", type}};
  if (r.headers.fields() != headers) {
    std::string got;
    for (const auto& [name, value] : r.headers) got += name + ": " + value + "; ";
    fail("headers", address, got + " expected type " + type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(input);
  check("duvrel://localhost" + input);
  if (!input.empty() && input[0] == '/') {
    // Port, query and fragment change nothing.
    const Fixture& f = fixture();
    net::Request plain, varied;
    plain.url = "duvrel://localhost" + input.substr(0, input.find_first_of("?#"));
    varied.url = "duvrel://localhost:8080" + input + "?x=1#y";
    if (f.origin->answer(plain).headers != f.origin->answer(varied).headers) {
      fail("port, query or fragment changed the answer", input, varied.url);
    }
  }
  return 0;
}
