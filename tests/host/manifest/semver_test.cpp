#include <gtest/gtest.h>

#include "manifest/semver.h"

namespace duvrel::manifest {
namespace {

TEST(Semver, ParsesValidVersions) {
  struct Case {
    const char* text;
    Version want;
  } cases[] = {
      {"1.0.0", {1, 0, 0, {}, {}}},
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"18446744073709551615.2.3", {UINT64_MAX, 2, 3, {}, {}}},
      {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
      {"1.2.3-0.x-y-z", {1, 2, 3, {"0", "x-y-z"}, {}}},
      {"1.2.3+build.007", {1, 2, 3, {}, {"build", "007"}}},
      {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, {"rc", "1"}, {"exp", "sha", "5114f85"}}},
      {"1.2.3--", {1, 2, 3, {"-"}, {}}},
  };
  for (const auto& c : cases) {
    auto v = parse_version(c.text);
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().message;
    EXPECT_EQ(*v, c.want) << c.text;
  }
}

TEST(Semver, RejectsEverythingElse) {
  const char* bad[] = {
      "",
      "1",
      "1.0",
      "1.0.",
      "01.0.0",
      "1.00.0",
      "1.0.00",
      "1.0.0-",
      "1.0.0+",
      "1.0.0-a..b",
      "1.0.0-01",
      "1.0.0+a+b",
      "1.0.0 ",
      " 1.0.0",
      "v1.0.0",
      "1.0.0.0",
      "1.0.0-al_pha",
      "1.0.0x",
      "-1.0.0",
      "18446744073709551616.0.0",
      "1.0.0-é",
      "1.0.0+",
  };
  for (const char* text : bad) {
    auto v = parse_version(text);
    EXPECT_FALSE(v.ok()) << "accepted \"" << text << "\"";
    if (!v.ok()) EXPECT_FALSE(v.error().message.empty());
  }
}

}  // namespace
}  // namespace duvrel::manifest
