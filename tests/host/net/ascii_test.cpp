#include "net/ascii.h"

#include <gtest/gtest.h>

namespace duvrel::net {
namespace {

// Only A-Z fold: the bytes beside them ('@', '[', '`', '{'), digits and the bytes of non-ASCII
// characters stay, whatever a locale would do with them.
TEST(Ascii, FoldsOnlyTheCapitalLetters) {
  EXPECT_EQ(ascii_lowered("AZaz09@[`{"), "azaz09@[`{");
  EXPECT_EQ(ascii_lowered("\xC3\x80X\xC3\xA9"), "\xC3\x80x\xC3\xA9");  // "ÀXé"
  EXPECT_EQ(ascii_lowered(""), "");
}

TEST(Ascii, ComparesWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Content-Type", "content-type", true},
      {"%2E", "%2e", true},
      {"", "", true},
      {"abc", "abcd", false},
      {"[", "{", false},
      {"@", "`", false},
      {"\xC3\x80", "\xC3\xA0", false},  // "À" and "à": not ASCII, not folded
  };
  for (const Case& c : cases) EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
}  // namespace duvrel::net
