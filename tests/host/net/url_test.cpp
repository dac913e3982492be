#include "net/url.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/host.h"
#include "net/percent_encoding.h"

namespace duvrel::net {
namespace {

// Conformance cases whose hosts need IDNA (Unicode mapping or punycode), which the parser
// deliberately does not do: it rejects them with "unsupported non-ASCII host". Listed by their
// input text. The test checks that each one still fails that way and that the data expects a
// success for it, so the list cannot go stale in either direction.
const std::set<std::string> kUnsupportedIdnaCases = {
    "http://\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD",  // http://你好你好 -> xn--6qqa088eba
    "https://%e2%98%83",                                        // snowman -> xn--n3h
    // Full-width "0Xc0.0250.01": IDNA maps it to ASCII, which then reads as 192.168.0.1.
    "http://\xEF\xBC\x90\xEF\xBC\xB8\xEF\xBD\x83\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x92"
    "\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x91",
};

std::string field(const nlohmann::json& c, const char* name) {
  return c.contains(name) ? c.at(name).get<std::string>() : std::string();
}

// Compares every field the conformance data gives; returns the mismatches as text.
std::vector<std::string> mismatches(const Url& url, const nlohmann::json& c) {
  std::vector<std::string> out;
  const auto check = [&](const char* name, const std::string& actual) {
    if (c.contains(name) && c.at(name).get<std::string>() != actual) {
      out.push_back(std::string(name) + ": expected \"" + c.at(name).get<std::string>() +
                    "\", got \"" + actual + "\"");
    }
  };
  check("href", url.href());
  check("origin", url.origin());
  check("protocol", url.protocol());
  check("username", url.username());
  check("password", url.password());
  check("host", url.host_with_port());
  check("hostname", url.hostname());
  check("port", url.port_text());
  check("pathname", url.pathname());
  check("search", url.search());
  check("hash", url.hash());
  return out;
}

TEST(UrlConformance, MatchesTheUrlStandardTestData) {
  std::ifstream file(std::string(DUVREL_TEST_DATA_DIR) + "/url-cases.json");
  ASSERT_TRUE(file.is_open()) << "missing tests/data/url-cases.json";
  const nlohmann::json cases = nlohmann::json::parse(file);
  ASSERT_TRUE(cases.is_array());

  int passed = 0;
  int unsupported = 0;
  std::set<std::string> unsupported_seen;
  for (const auto& c : cases) {
    if (!c.is_object()) continue;  // the upstream file interleaves comment strings
    const std::string input = c.at("input").get<std::string>();
    SCOPED_TRACE("input: " + input + " base: " + c.at("base").dump());

    std::optional<Url> base;
    if (!c.at("base").is_null()) {
      auto parsed_base = Url::parse(c.at("base").get<std::string>());
      ASSERT_TRUE(parsed_base.ok()) << parsed_base.error().message;
      base = *parsed_base;
    }
    const auto url = Url::parse(input, base ? &*base : nullptr);
    const bool expect_failure = c.value("failure", false);

    if (kUnsupportedIdnaCases.count(input)) {
      unsupported_seen.insert(input);
      ++unsupported;
      EXPECT_FALSE(expect_failure) << "listed as unsupported but the data expects a failure";
      ASSERT_FALSE(url.ok()) << "listed as unsupported but now parses: " << url->href();
      EXPECT_EQ(url.error().message, "unsupported non-ASCII host");
      continue;
    }

    if (expect_failure) {
      EXPECT_FALSE(url.ok()) << "expected failure, got " << url->href();
      if (!url.ok()) ++passed;
      continue;
    }
    if (!url.ok()) {
      ADD_FAILURE() << "expected " << field(c, "href") << ", got error " << url.error().message;
      continue;
    }
    const auto diffs = mismatches(*url, c);
    for (const auto& d : diffs) ADD_FAILURE() << d;
    if (diffs.empty()) ++passed;

    // Serialising and parsing again must be a fixed point.
    const auto again = Url::parse(url->href());
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again->href(), url->href());
  }

  EXPECT_EQ(unsupported_seen, kUnsupportedIdnaCases) << "an unsupported case is not in the data";
  const int total = static_cast<int>(cases.size());
  EXPECT_EQ(passed + unsupported, total);
  std::printf("URL conformance: %d of %d passed, %d unsupported (IDNA)\n", passed, total,
              unsupported);
}

struct UrlCase {
  std::string_view input;
  const char* base;    // nullptr: no base
  const char* href;    // nullptr: the parse must fail
  const char* origin;  // checked when non-null
  const char* error;   // expected error text for failures, when non-null
};

void expect_case(const UrlCase& t) {
  SCOPED_TRACE("input: " + std::string(t.input));
  std::optional<Url> base;
  if (t.base != nullptr) {
    auto b = Url::parse(t.base);
    ASSERT_TRUE(b.ok()) << b.error().message;
    base = *b;
  }
  const auto url = Url::parse(t.input, base ? &*base : nullptr);
  if (t.href == nullptr) {
    ASSERT_FALSE(url.ok()) << "parsed as " << url->href();
    if (t.error != nullptr) {
      EXPECT_EQ(url.error().message, t.error);
    }
    return;
  }
  ASSERT_TRUE(url.ok()) << url.error().message;
  EXPECT_EQ(url->href(), t.href);
  if (t.origin != nullptr) {
    EXPECT_EQ(url->origin(), t.origin);
  }
  const auto again = Url::parse(url->href());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->href(), url->href());
}

TEST(Url, OriginSerialisation) {
  const UrlCase cases[] = {
      {"https://example.com/a?b#c", nullptr, "https://example.com/a?b#c", "https://example.com",
       nullptr},
      {"https://example.com:443/", nullptr, "https://example.com/", "https://example.com", nullptr},
      {"https://example.com:8443/", nullptr, "https://example.com:8443/",
       "https://example.com:8443", nullptr},
      {"https://user:pw@Example.COM/", nullptr, "https://user:pw@example.com/",
       "https://example.com", nullptr},
      {"HTTP://Duvrel.LocalHost/index.html?x=1", nullptr, "http://duvrel.localhost/index.html?x=1",
       "http://duvrel.localhost", nullptr},
      {"http://duvrel.localhost:80", nullptr, "http://duvrel.localhost/", "http://duvrel.localhost",
       nullptr},
      {"http://duvrel.localhost:8080/", nullptr, "http://duvrel.localhost:8080/",
       "http://duvrel.localhost:8080", nullptr},
      {"ws://h:80/", nullptr, "ws://h/", "ws://h", nullptr},
      {"wss://h:443/", nullptr, "wss://h/", "wss://h", nullptr},
      {"ftp://h:21/", nullptr, "ftp://h/", "ftp://h", nullptr},
      {"data:text/html,<p>hi</p>", nullptr, "data:text/html,<p>hi</p>", "null", nullptr},
      {"duvrel://localhost/index.html", nullptr, "duvrel://localhost/index.html", "null", nullptr},
      {"ipc://localhost/cmd", nullptr, "ipc://localhost/cmd", "null", nullptr},
      {"file:///C:/x", nullptr, "file:///C:/x", "null", nullptr},
      {"blob:https://a.example:8443/uuid", nullptr, "blob:https://a.example:8443/uuid",
       "https://a.example:8443", nullptr},
      {"blob:data:text/plain,x", nullptr, "blob:data:text/plain,x", "null", nullptr},
      {"about:blank", nullptr, "about:blank", "null", nullptr},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(Url, Accessors) {
  auto url = Url::parse("HTTPS://u:p@Example.com:8443/a/b?q=1#frag");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_TRUE(url->is_special());
  EXPECT_TRUE(url->has_host());
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), std::optional<std::uint16_t>(8443));
  EXPECT_EQ(url->path(), "/a/b");
  EXPECT_EQ(url->query(), std::optional<std::string>("q=1"));
  EXPECT_EQ(url->fragment(), std::optional<std::string>("frag"));
  EXPECT_EQ(url->username(), "u");
  EXPECT_EQ(url->password(), "p");
  EXPECT_FALSE(url->has_opaque_path());

  // An empty query is kept (href ends in '?') but the JS view shows "".
  auto empty = Url::parse("https://h/?#");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->query(), std::optional<std::string>(""));
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");
  EXPECT_EQ(empty->href(), "https://h/?#");

  auto data = Url::parse("data:text/plain,hi");
  ASSERT_TRUE(data.ok());
  EXPECT_TRUE(data->has_opaque_path());
  EXPECT_FALSE(data->has_host());
  EXPECT_EQ(data->host(), "");
  EXPECT_EQ(data->path(), "text/plain,hi");
  EXPECT_EQ(data->query(), std::nullopt);
}

TEST(Url, HostForms) {
  const UrlCase cases[] = {
      // IPv4 in decimal, octal, hex and with fewer than four parts.
      {"http://0x7f.1/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", nullptr},
      {"http://0300.0250.0.01/", nullptr, "http://192.168.0.1/", nullptr, nullptr},
      {"http://0xC0.0xa8.0X0.0x1/", nullptr, "http://192.168.0.1/", nullptr, nullptr},
      {"http://3232235521/", nullptr, "http://192.168.0.1/", nullptr, nullptr},
      {"http://192.11010049/", nullptr, "http://192.168.0.1/", nullptr, nullptr},
      {"http://4294967295/", nullptr, "http://255.255.255.255/", nullptr, nullptr},
      {"http://1.2.3.4./", nullptr, "http://1.2.3.4/", nullptr, nullptr},
      {"http://0x/", nullptr, "http://0.0.0.0/", nullptr, nullptr},
      {"http://4294967296/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://1.2.3.256/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://256.1.1.1/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://1.2.3.4.5/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://09.1.1.1/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://example.0x1g/", nullptr, "http://example.0x1g/", nullptr, nullptr},
      {"http://example.09/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      {"http://99999999999999999999999999999/", nullptr, nullptr, nullptr, "invalid IPv4 address"},
      // Non-special schemes keep IPv4-looking hosts as they are.
      {"sc://0x7f.1/", nullptr, "sc://0x7f.1/", "null", nullptr},
      // IPv6 forms and their compressed serialisation.
      {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/", "http://[::1]", nullptr},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/", nullptr, nullptr},
      {"http://[1:0:2:0:0:3:0:0]/", nullptr, "http://[1:0:2::3:0:0]/", nullptr, nullptr},
      {"http://[1:2:3:4:5:6:7:0]/", nullptr, "http://[1:2:3:4:5:6:7:0]/", nullptr, nullptr},
      {"http://[::FFFF:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/", nullptr, nullptr},
      {"sc://[::1]:99/", nullptr, "sc://[::1]:99/", nullptr, nullptr},
      {"http://[1::2::3]/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      {"http://[::1/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      {"http://[::1.2.3.04]/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      {"http://[::1.2.3]/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      {"http://[]/", nullptr, nullptr, nullptr, "invalid IPv6 address"},
      // Percent-encoded hosts are decoded, then lower-cased and validated as ASCII.
      {"http://%41%42.com/", nullptr, "http://ab.com/", "http://ab.com", nullptr},
      {"http://%31%32%37.0.0.1/", nullptr, "http://127.0.0.1/", nullptr, nullptr},
      {"http://ex%2Fample/", nullptr, nullptr, nullptr, "invalid host"},
      {"http://a b/", nullptr, nullptr, nullptr, "invalid host"},
      {"http://a<b/", nullptr, nullptr, nullptr, "invalid host"},
      {"sc://a b/", nullptr, nullptr, nullptr, "invalid host"},
      {"sc://a%b/", nullptr, "sc://a%b/", nullptr, nullptr},
      // Hosts that would need IDNA fail closed.
      {"http://\xE4\xBD\xA0\xE5\xA5\xBD.com/", nullptr, nullptr, nullptr,
       "unsupported non-ASCII host"},
      {"http://%e4%bd%a0.com/", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      {"http://caf\xC3\xA9.example/", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      {"http://xn--n3h.com/", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      {"http://a.XN--n3h/", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      {"http://%ff/", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      // Opaque hosts of non-special schemes may be non-ASCII: they are percent-encoded.
      {"sc://caf\xC3\xA9/", nullptr, "sc://caf%C3%A9/", nullptr, nullptr},
      {"http:///x", nullptr, "http://x/", nullptr, nullptr},
      {"http://", nullptr, nullptr, nullptr, "missing host"},
      {"http://u@/", nullptr, nullptr, nullptr, "missing host"},
      {"http://:80/", nullptr, nullptr, nullptr, "missing host"},
  };
  for (const auto& c : cases) expect_case(c);
}

// Starts of special URLs around the one-pass reading of "scheme://host": userinfo, brackets,
// slashes and backslashes, case and percent-encoding must come out as the state machine makes
// them, and its errors too.
TEST(Url, SpecialAuthorityStarts) {
  const UrlCase cases[] = {
      {"https://app.example.com", nullptr, "https://app.example.com/", "https://app.example.com",
       nullptr},
      {"HTTPS://App.Example.COM:0443", nullptr, "https://app.example.com/", nullptr, nullptr},
      {"https:app.example.com", nullptr, "https://app.example.com/", nullptr, nullptr},
      {"https:\\\\/host\\x", nullptr, "https://host/x", nullptr, nullptr},
      {"wss://h:443?q#f", nullptr, "wss://h/?q#f", nullptr, nullptr},
      {"http://h:8080#f", nullptr, "http://h:8080/#f", "http://h:8080", nullptr},
      {"https://user@host/", nullptr, "https://user@host/", "https://host", nullptr},
      {"https://h:80@x/", nullptr, "https://h:80@x/", "https://x", nullptr},
      {"https://a:b@c:1/", nullptr, "https://a:b@c:1/", nullptr, nullptr},
      {"https://[::1]:8/", nullptr, "https://[::1]:8/", nullptr, nullptr},
      {"https://a%41.com", nullptr, "https://aa.com/", nullptr, nullptr},
      {"https://1.2.3.4.", nullptr, "https://1.2.3.4/", nullptr, nullptr},
      {"file://host/x", nullptr, "file://host/x", nullptr, nullptr},
      {"sc://Host:1", nullptr, "sc://Host:1", nullptr, nullptr},
      {"https://", nullptr, nullptr, nullptr, "missing host"},
      {"https://@h", nullptr, "https://h/", nullptr, nullptr},
      {"https://h@", nullptr, nullptr, nullptr, "missing host"},
      {"https://h:99999", nullptr, nullptr, nullptr, "port out of range"},
      {"https://h:x", nullptr, nullptr, nullptr, "invalid port"},
      {"https://xn--a.com", nullptr, nullptr, nullptr, "unsupported non-ASCII host"},
      {"https://a b", nullptr, nullptr, nullptr, "invalid host"},
      {"https://256.0.0.1", nullptr, nullptr, nullptr, "invalid IPv4 address"},
  };
  for (const UrlCase& c : cases) expect_case(c);
}

TEST(Url, Ports) {
  const UrlCase cases[] = {
      {"http://h:65535/", nullptr, "http://h:65535/", "http://h:65535", nullptr},
      {"http://h:0/", nullptr, "http://h:0/", "http://h:0", nullptr},
      {"http://h:00080/", nullptr, "http://h/", "http://h", nullptr},
      {"https://h:80/", nullptr, "https://h:80/", "https://h:80", nullptr},
      {"sc://h:80/", nullptr, "sc://h:80/", nullptr, nullptr},
      {"http://h:/", nullptr, "http://h/", nullptr, nullptr},
      {"http://h:65536/", nullptr, nullptr, nullptr, "port out of range"},
      {"http://h:99999999999999999999999/", nullptr, nullptr, nullptr, "port out of range"},
      {"http://h:8a/", nullptr, nullptr, nullptr, "invalid port"},
      {"http://h:-1/", nullptr, nullptr, nullptr, "invalid port"},
      {"http://h:8080:80/", nullptr, nullptr, nullptr, "invalid port"},
      {"file://h:80/", nullptr, nullptr, nullptr, "invalid host"},
  };
  for (const auto& c : cases) expect_case(c);

  auto url = Url::parse("http://h:65535/");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->port(), std::optional<std::uint16_t>(65535));
  auto defaulted = Url::parse("https://h:443/");
  ASSERT_TRUE(defaulted.ok());
  EXPECT_EQ(defaulted->port(), std::nullopt);
  EXPECT_EQ(defaulted->port_text(), "");
}

TEST(Url, InputCleanupAndEncoding) {
  const UrlCase cases[] = {
      // Tabs and newlines vanish anywhere; C0 controls and spaces only at the ends.
      {"ht\ttp://exa\nmple.com/a\r/b?c\td#e\nf", nullptr, "http://example.com/a/b?cd#ef", nullptr,
       nullptr},
      {std::string_view(" \x01\x1F http://h/ \x00 ", 16), nullptr, "http://h/", nullptr, nullptr},
      {"http://h/a b", nullptr, "http://h/a%20b", nullptr, nullptr},
      // Backslashes are slashes only for special schemes.
      {"https:\\\\h\\a\\b", nullptr, "https://h/a/b", nullptr, nullptr},
      {"sc:\\x\\y", nullptr, "sc:\\x\\y", nullptr, nullptr},
      {"sc://h/a\\b", nullptr, "sc://h/a\\b", nullptr, nullptr},
      // Percent-encoding of each component, with UTF-8 for non-ASCII text.
      {"http://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", nullptr, "http://h/%C3%A9?%C3%A9#%C3%A9", nullptr,
       nullptr},
      {"http://\xC3\xA9:\xC3\xA9@h/", nullptr, "http://%C3%A9:%C3%A9@h/", "http://h", nullptr},
      {"http://a@b@h/", nullptr, "http://a%40b@h/", nullptr, nullptr},
      {"http://h/'{`}\"<>?'\"<>`#'\"<>`", nullptr,
       "http://h/'%7B%60%7D%22%3C%3E?%27%22%3C%3E`#'%22%3C%3E%60", nullptr, nullptr},
      {"sc://h/?'", nullptr, "sc://h/?'", nullptr, nullptr},
      // Invalid UTF-8 reads as U+FFFD, one per maximal invalid subpart.
      {"http://h/\xFF", nullptr, "http://h/%EF%BF%BD", nullptr, nullptr},
      {"http://h/\xED\xA0\x80", nullptr, "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD", nullptr, nullptr},
      {"http://h/\xF0\x9F\x98", nullptr, "http://h/%EF%BF%BD", nullptr, nullptr},
      {"http://h/\xF0\x9F\x98\x80", nullptr, "http://h/%F0%9F%98%80", nullptr, nullptr},
      // A tab inside a broken sequence does not repair it: bytes are decoded first.
      {"http://h/\xC3\t\xA9", nullptr, "http://h/%EF%BF%BD%EF%BF%BD", nullptr, nullptr},
      {"/relative", nullptr, nullptr, nullptr, "relative URL without a base"},
      {"", nullptr, nullptr, nullptr, "relative URL without a base"},
      {"x", "data:text/plain,a", nullptr, nullptr, nullptr},
      {"#x", "data:text/plain,a", "data:text/plain,a#x", "null", nullptr},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(Url, PathsAndRelativeReferences) {
  const char* base = "https://a.example/b/c?q#f";
  const UrlCase cases[] = {
      {"http://h/a/./b/../c/%2e%2E/d", nullptr, "http://h/a/d", nullptr, nullptr},
      {"http://h/a/..", nullptr, "http://h/", nullptr, nullptr},
      {"http://h/a/.%2E/../../..", nullptr, "http://h/", nullptr, nullptr},
      {"http://h/a/.", nullptr, "http://h/a/", nullptr, nullptr},
      {"d", base, "https://a.example/b/d", nullptr, nullptr},
      {"", base, "https://a.example/b/c?q", nullptr, nullptr},
      {"?x", base, "https://a.example/b/c?x", nullptr, nullptr},
      {"#y", base, "https://a.example/b/c?q#y", nullptr, nullptr},
      {"../../..", base, "https://a.example/", nullptr, nullptr},
      {"//other.example/p", base, "https://other.example/p", "https://other.example", nullptr},
      {"\\\\other.example\\p", base, "https://other.example/p", nullptr, nullptr},
      {"https:x", base, "https://a.example/b/x", nullptr, nullptr},
      {"http:x", base, "http://x/", nullptr, nullptr},
      // A non-special path whose first segment is empty gets "/." so it is not an authority.
      {"sc:/a/..//b", nullptr, "sc:/.//b", "null", nullptr},
      {"sc:/.//b", nullptr, "sc:/.//b", nullptr, nullptr},
      {"x", "sc://h/a/b", "sc://h/a/x", nullptr, nullptr},
      {"sc:", nullptr, "sc:", nullptr, nullptr},
  };
  for (const auto& c : cases) expect_case(c);

  auto odd = Url::parse("sc:/a/..//b");
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(odd->pathname(), "//b");
}

TEST(Url, FileUrlsAndDriveLetters) {
  const UrlCase cases[] = {
      {"file:///C|/a/../../b", nullptr, "file:///C:/b", "null", nullptr},
      {"file://localhost/etc/x", nullptr, "file:///etc/x", nullptr, nullptr},
      {"file://LOCALHOST/etc", nullptr, "file:///etc", nullptr, nullptr},
      {"file://Server/share", nullptr, "file://server/share", nullptr, nullptr},
      {"file:c:\\foo\\bar.html", nullptr, "file:///c:/foo/bar.html", nullptr, nullptr},
      {"file://C:/x", nullptr, "file:///C:/x", nullptr, nullptr},
      {"file:", nullptr, "file:///", nullptr, nullptr},
      {"..\\..\\x", "file:///C:/a/b", "file:///C:/x", nullptr, nullptr},
      {"/x", "file:///C:/a", "file:///C:/x", nullptr, nullptr},
      {"/D:/x", "file:///C:/a", "file:///D:/x", nullptr, nullptr},
      {"D|", "file:///C:/a", "file:///D:", nullptr, nullptr},
      {"?q", "file://h/p", "file://h/p?q", nullptr, nullptr},
      {"//h2/y", "file://h/p", "file://h2/y", nullptr, nullptr},
      {"file:////x", nullptr, "file:////x", nullptr, nullptr},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(Url, Utf8SanitizeAndPercentDecode) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\x80", "\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated at the end
      {"\xE2\x82x", "\xEF\xBF\xBDx"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_sanitize(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
  EXPECT_EQ(percent_decode("%41%4a%4A%zz%4%"), "AJJ%zz%4%");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace duvrel::net
