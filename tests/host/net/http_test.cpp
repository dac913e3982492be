#include <gtest/gtest.h>

#include "net/http.h"

namespace duvrel::net {
namespace {

TEST(Headers, KeepOrderAndLookUpCaseInsensitively) {
  Headers h;
  h.append("Content-Type", "text/html");
  h.append("X-One", "1");
  h.append("x-one", "2");
  EXPECT_EQ(h.get("content-type"), "text/html");
  EXPECT_EQ(h.get("X-ONE"), "1");
  EXPECT_FALSE(h.get("missing").has_value());
  EXPECT_FALSE(h.get("content-typ").has_value());

  h.set("X-One", "3");  // replaces both, keeps the first one's place
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h.fields()[1], (Headers::Field{"X-One", "3"}));
  h.set("Vary", "Origin");
  EXPECT_EQ(h.fields().back().first, "Vary");
  h.remove("CONTENT-TYPE");
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(h.fields()[0].first, "X-One");
}

}  // namespace
}  // namespace duvrel::net
