// Base64 as DevTools carries request and response bodies and screencast frames.
#include "devtools/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace duvrel::devtools {
namespace {

TEST(Base64, RoundTripsAndRejectsMalformedText) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [plain, encoded] : vectors) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64_encode(bytes), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes) << encoded;
  }
  for (const char* bad : {"Zg=", "Zg", "Z===", "=Zg=", "Zg=A", "Zg==Zm8=", "Zm9v!A==", "Zm 9v"}) {
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace duvrel::devtools
