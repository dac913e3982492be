#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "common/invoke_key.h"
#include "common/z85.h"

namespace duvrel {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  // The reference vector of ZeroMQ's Z85 definition.
  const std::array<std::uint8_t, 8> hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  auto encoded = z85_encode(hello);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(*encoded, "HelloWorld");
}

TEST(Z85, EdgeWordsAndBadLengths) {
  const std::array<std::uint8_t, 8> edges = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(*z85_encode(edges), "00000%nSc0");
  EXPECT_EQ(*z85_encode(std::span<const std::uint8_t>{}), "");
  const std::array<std::uint8_t, 5> odd{};
  EXPECT_FALSE(z85_encode(odd).ok());
}

TEST(Z85, AlphabetHas85DistinctPrintableCharacters) {
  std::string alphabet = kZ85Alphabet;
  ASSERT_EQ(alphabet.size(), 85u);
  EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 85u);
  for (char c : alphabet) EXPECT_TRUE(c > ' ' && c < 127 && c != '"' && c != '\'' && c != '\\');
}

TEST(InvokeKey, TwentyZ85CharactersAndFreshEachTime) {
  const std::string alphabet = kZ85Alphabet;
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string key = make_invoke_key();
    ASSERT_EQ(key.size(), kInvokeKeyLength);
    for (char c : key) ASSERT_NE(alphabet.find(c), std::string::npos) << key;
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace duvrel
