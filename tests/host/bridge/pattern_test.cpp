#include <gtest/gtest.h>

#include <string>

#include "bridge/glob.h"
#include "bridge/url_pattern.h"
#include "net/url.h"

namespace duvrel::bridge {
namespace {

TEST(Glob, Matching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},  // case-sensitive
      {"main", "mai", false},
      {"main", "mainx", false},
      {"*", "", true},
      {"*", "anything/at/all", true},  // '/' is not special
      {"*", ".hidden", true},          // nor is a leading '.'
      {"a*b*c", "abc", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"a*c", "abcbc", true},  // backtracking to a later 'c'
      {"**x", "abx", true},
      {"?", "", false},
      {"?", "\xC3\xA9", true},  // one character, two bytes
      {"??", "\xC3\xA9", false},
      {"win[0-9]", "win7", true},
      {"win[0-9]", "winx", false},
      {"win[!0-9]", "winx", true},
      {"win[^0-9]", "win7", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"w/*", "w/x/y", true},
  };
  for (const Case& c : cases) {
    Result<Glob> glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
  }
  EXPECT_FALSE(Glob::compile("win[0-9"));
  EXPECT_FALSE(Glob::compile("[z-a]"));
}

TEST(UrlPattern, ConstructorStrings) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  const Case cases[] = {
      {"https://example.com/*", "https://example.com/", true},
      {"https://example.com/*", "https://example.com/a/b?q=1#h", true},
      {"https://example.com/*", "http://example.com/", false},
      {"https://example.com/*", "https://example.com:8443/", false},  // omitted port: default
      {"https://example.com:*/*", "https://example.com:8443/", true},
      {"https://example.com/*", "https://user:pw@example.com/", true},  // credentials: any
      {"https://example.com", "https://example.com/", true},            // omitted path: "/"
      {"https://example.com", "https://example.com/x", false},
      {"https://*.example.com/*", "https://a.example.com/x", true},
      {"https://*.example.com/*", "https://example.com/x", false},
      {"https://EXAMPLE.com/*", "https://example.com/", true},  // hosts are lower case
      {"https://example.com/app/*", "https://example.com/app/", true},
      {"https://example.com/app/*", "https://example.com/apple", false},
      {"https://example.com/x?a=1", "https://example.com/x?a=1", true},
      {"https://example.com/x?a=1", "https://example.com/x?a=2", false},
      {"https://example.com/*/?a=*", "https://example.com/x/?a=2", true},
      {"https://example.com/x?*", "https://example.com/x", true},
      {"https://example.com/*#top", "https://example.com/x#top", true},
      {"http://duvrel.localhost/*", "http://duvrel.localhost/index.html", true},
      {"*://example.com/*", "wss://example.com/", true},
      {"https://a*b*c.test/*", "https://abbc.test/", true},
      {"https://a*b*c.test/*", "https://acb.test/", false},
  };
  for (const Case& c : cases) {
    Result<UrlPattern> pattern = UrlPattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error().message;
    Result<net::Url> url = net::Url::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(pattern->matches(*url), c.matches) << c.pattern << " vs " << c.url;
  }
}

TEST(UrlPattern, ComponentsAndUnsupportedSyntax) {
  UrlPatternInit init;
  init.hostname = "example.com";
  Result<UrlPattern> host_only = UrlPattern::compile(init);
  ASSERT_TRUE(host_only);
  EXPECT_TRUE(host_only->matches(*net::Url::parse("ftp://example.com:21/x?y#z")));
  EXPECT_FALSE(host_only->matches(*net::Url::parse("https://example.co/")));
  EXPECT_TRUE(UrlPattern::compile({})->matches(*net::Url::parse("data:text/plain,x")));

  // Named groups, regular expressions, modifiers and escapes are refused, not read literally.
  for (const char* p :
       {"https://example.com/:id", "https://example.com/(.*)", "https://example.com/{a}?",
        "https://example.com/a+", "https://example.com/\\*", "example.com/*", "https:///x"}) {
    EXPECT_FALSE(UrlPattern::parse(p)) << p;
  }

  // "?", "+" and "*" right after a wildcard modify it (the standard reads "/x/*?" as also
  // matching "/x"): refused, in a constructor string before "?" could start the search, and in
  // every component.
  for (const char* p :
       {"https://example.com/*?a=1", "https://example.com/x/*?", "https://*?.example.com/",
        "https://example.com/**", "https://example.com/a*+", "https://example.com/#*?",
        "https://example.com:*?/"}) {
    const Result<UrlPattern> pattern = UrlPattern::parse(p);
    ASSERT_FALSE(pattern) << p;
    EXPECT_NE(pattern.error().message.find("modifier"), std::string::npos)
        << pattern.error().message;
  }
  UrlPatternInit starred;
  starred.pathname = "/x/**";
  EXPECT_FALSE(UrlPattern::compile(starred));
  starred.pathname = "/x/*";
  starred.search = "*?";
  EXPECT_FALSE(UrlPattern::compile(starred));
}

}  // namespace
}  // namespace duvrel::bridge
