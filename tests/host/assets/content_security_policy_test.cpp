#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assets/content_security_policy.h"

namespace duvrel::assets {
namespace {

using Map = std::map<std::string, std::vector<std::string>>;
using Kept = std::vector<std::string>;
constexpr PolicyHash kScript{PolicyHash::Kind::script, "'sha256-AAA='"};
constexpr PolicyHash kScript2{PolicyHash::Kind::script, "'sha256-BBB='"};
constexpr PolicyHash kStyle{PolicyHash::Kind::style, "'sha256-CCC='"};

TEST(PolicyHeader, HashesJoinTheirDirectives) {
  struct Case {
    ContentSecurityPolicy policy;
    PolicyModification modification;
    std::vector<PolicyHash> hashes;
    std::string header;
  };
  const Case cases[] = {
      {"default-src 'self'", false, {}, "default-src 'self'"},
      {"  default-src   'self'  ;; img-src * ; ", false, {}, "default-src 'self'; img-src *"},
      {"Script-SRC 'self'; script-src 'none'", false, {}, "script-src 'self'"},  // first one counts
      {"script-src 'self'; style-src 'self'",
       false,
       {kScript, kStyle, kScript2},
       "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'sha256-CCC='"},
      {"script-src 'self' 'sha256-AAA='", false, {kScript}, "script-src 'self' 'sha256-AAA='"},
      // A missing directive inherits default-src; adding a hash keeps what it inherited.
      {"default-src 'self' https:",
       false,
       {kStyle},
       "default-src 'self' https:; style-src 'self' https: 'sha256-CCC='"},
      // Nothing restricts scripts: a hash would only narrow them.
      {"img-src *", false, {kScript}, "img-src *"},
      {"script-src 'none'", false, {kScript}, "script-src 'sha256-AAA='"},
      {"default-src 'none'", false, {kScript}, "default-src 'none'; script-src 'sha256-AAA='"},
      // Modification switched off, for all directives or for the listed ones.
      {"script-src 'self'; style-src 'self'",
       true,
       {kScript, kStyle},
       "script-src 'self'; style-src 'self'"},
      {"script-src 'self'; style-src 'self'",
       Kept{"Style-Src"},
       {kScript, kStyle},
       "script-src 'self' 'sha256-AAA='; style-src 'self'"},
      // The map form, written in its key order.
      {Map{{"style-src", {"'self'"}}, {"default-src", {"'none'"}}},
       false,
       {kStyle},
       "default-src 'none'; style-src 'self' 'sha256-CCC='"},
      {Map{{"upgrade-insecure-requests", {}}}, false, {}, "upgrade-insecure-requests"},
      {"", false, {kScript}, ""},
      // Line breaks separate sources like spaces; none reaches the header.
      {"default-src 'self'\r\nSet-Cookie: x=1", false, {}, "default-src 'self' Set-Cookie: x=1"},
  };
  for (const Case& c : cases) {
    const auto header = policy_header_value(c.policy, c.modification, c.hashes);
    ASSERT_TRUE(header) << c.header << ": " << header.error().message;
    EXPECT_EQ(*header, c.header);
  }
}

TEST(PolicyHeader, WhatAHeaderCannotCarryIsAnError) {
  struct Case {
    ContentSecurityPolicy policy;
    std::vector<PolicyHash> hashes;
    std::string message;
  };
  const Case cases[] = {
      {std::string("default-src a\0b", 15),
       {},
       "invalid content security policy source: " + std::string("a\0b", 3)},
      {"script_src 'self'", {}, "invalid content security policy directive: script_src"},
      {Map{{"script-src", {"'self'; img-src *"}}},
       {},
       "invalid content security policy source: 'self'; img-src *"},
      {Map{{"script-src", {""}}}, {}, "invalid content security policy source: "},
      {Map{{"script src", {"'self'"}}},
       {},
       "invalid content security policy directive: script src"},
      {Map{{"script-src", {"'self'"}}, {"SCRIPT-SRC", {"*"}}},
       {},
       "content security policy directive given twice: script-src"},
      {"script-src 'self'",
       {{PolicyHash::Kind::script, "'sha256-A' x"}},
       "invalid content security policy source: 'sha256-A' x"},
  };
  for (const Case& c : cases) {
    const auto header = policy_header_value(c.policy, false, c.hashes);
    ASSERT_FALSE(header) << c.message;
    EXPECT_EQ(header.error().message, c.message);
  }
}

}  // namespace
}  // namespace duvrel::assets
