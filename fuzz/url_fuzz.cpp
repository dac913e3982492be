// Feeds arbitrary bytes to the URL parser. Besides the sanitizers' checks it asserts the
// properties other code relies on: a parsed URL serialises to printable ASCII, serialising and
// parsing again is a fixed point, and a tuple origin read back as a URL has itself as origin.
//
// The whole input is parsed without a base; when it contains a newline, the text before the
// first one is also tried as a base for the text after it (newlines are otherwise removed by
// the parser, so this costs the fuzzer nothing).
//
// Without a base, a special URL's scheme and host are read in one pass; with a base of another
// scheme, the parser goes through its state machine for the same result. The two must agree:
// whatever parses without a base parses alike against "about:blank", and whatever parses
// against it with a scheme other than "about" parses alike without it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/url.h"

namespace {

using duvrel::net::Url;

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "invariant broken: %s\n  first:  %s\n  second: %s\n", what, a.c_str(),
               b.c_str());
  std::abort();
}

void check(const Url& url) {
  const std::string href = url.href();
  for (char c : href) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) fail("href is not printable ASCII", href, "");
  }
  if (href.compare(0, url.protocol().size(), url.protocol()) != 0) {
    fail("href does not start with the scheme", href, url.protocol());
  }

  const auto again = Url::parse(href);
  if (!again) fail("href does not parse again", href, again.error().message);
  if (again->href() != href) fail("href is not a fixed point", href, again->href());
  if (!(*again == url)) fail("re-parsed URL differs in a component", href, again->href());

  const std::string origin = url.origin();
  if (origin != "null") {
    const auto origin_url = Url::parse(origin);
    if (!origin_url) fail("origin does not parse", origin, origin_url.error().message);
    if (origin_url->origin() != origin)
      fail("origin is not its own origin", origin, origin_url->origin());
    if (!url.is_special() && url.scheme() != "blob")
      fail("tuple origin for a non-special scheme", href, origin);
  }
  if (url.is_special() && url.scheme() != "file" && url.host().empty()) {
    fail("special URL without a host", href, "");
  }

  // The remaining getters must not misbehave either.
  (void)url.host_with_port();
  (void)url.port_text();
  (void)url.search();
  (void)url.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const auto plain = Url::parse(input);
  if (plain) check(*plain);

  static const Url kOtherBase = *Url::parse("about:blank");
  const auto based = Url::parse(input, &kOtherBase);
  if (plain && (!based || !(*based == *plain))) {
    fail("a base of another scheme changed the URL", plain->href(),
         based ? based->href() : based.error().message);
  }
  if (based && based->scheme() != "about" && !plain) {
    fail("parses only against a base of another scheme", based->href(), plain.error().message);
  }

  const std::size_t newline = input.find('\n');
  if (newline != std::string_view::npos) {
    if (const auto base = Url::parse(input.substr(0, newline))) {
      if (const auto url = Url::parse(input.substr(newline + 1), &*base)) check(*url);
    }
  }
  return 0;
}
