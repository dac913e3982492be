#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "net/mime_type.h"

namespace duvrel::net {
namespace {

TEST(MimeType, ParseAndSerialize) {
  struct Case {
    std::string_view input;
    std::string_view serialized;  // empty: the input is rejected
  };
  const Case cases[] = {
      {"text/html", "text/html"},
      {"TEXT/HTML", "text/html"},
      {" \t\r\napplication/json \n", "application/json"},
      {"application/octet-stream", "application/octet-stream"},
      {"text/html;charset=UTF-8", "text/html;charset=UTF-8"},  // values keep their case
      {"text/html; CHARSET=utf-8", "text/html;charset=utf-8"},
      {"text/html;charset=utf-8;charset=latin1", "text/html;charset=utf-8"},  // first wins
      {"text/html;CHARSET=a;charset=b", "text/html;charset=a"},
      {"text/html;charset=\"utf-8\"", "text/html;charset=utf-8"},
      {"text/html;x=\"a b\"", "text/html;x=\"a b\""},
      {"text/html;x=\"a\\\"b\\\\c\"", "text/html;x=\"a\\\"b\\\\c\""},
      {"text/html;x=\"unterminated", "text/html;x=unterminated"},
      {"text/html;x=\"a\"junk;y=1", "text/html;x=a;y=1"},
      {"text/html;x=\"\\", "text/html;x=\"\\\\\""},
      {"text/html;x=\"\"", "text/html;x=\"\""},
      {"text/html;x=", "text/html"},
      {"text/html;x", "text/html"},
      {"text/html;x=;y=2", "text/html;y=2"},
      {"text/html;=v", "text/html"},
      {"text/html;x y=1", "text/html"},             // invalid name: dropped
      {"text/html;x=a b ", "text/html;x=\"a b\""},  // trailing whitespace trimmed
      {"text/html;x=\x7F", "text/html"},            // DEL is no quoted-string character
      {"text/html;;;x=1", "text/html;x=1"},
      {"text/html ;x=1", "text/html;x=1"},
      {"text/html; x=1 ; y=2", "text/html;x=1;y=2"},
      {"a/b+c.d-e", "a/b+c.d-e"},
      {"*/*", "*/*"},
      // Rejected.
      {"", ""},
      {"text", ""},
      {"text/", ""},
      {"/html", ""},
      {"text /html", ""},
      {"te(xt/html", ""},
      {"text/ht ml", ""},
      {"text/html/x", ""},
      {"text/;x=1", ""},
      {"t\xC3\xA9xt/html", ""},
  };
  for (const Case& c : cases) {
    const Result<MimeType> m = MimeType::parse(c.input);
    if (c.serialized.empty()) {
      ASSERT_FALSE(m.ok()) << c.input;
      EXPECT_EQ(m.error().message, "invalid MIME type");
      continue;
    }
    ASSERT_TRUE(m.ok()) << c.input;
    EXPECT_EQ(m->serialize(), c.serialized) << c.input;
    // Serialising is a fixed point of parsing.
    const Result<MimeType> again = MimeType::parse(m->serialize());
    ASSERT_TRUE(again.ok()) << c.input;
    EXPECT_EQ(*again, *m) << c.input;
  }
}

TEST(MimeType, Parts) {
  const Result<MimeType> m = MimeType::parse("Application/JSON; Charset=\"utf-8\"; q=1");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->type(), "application");
  EXPECT_EQ(m->subtype(), "json");
  EXPECT_EQ(m->essence(), "application/json");
  EXPECT_EQ(m->parameter("charset"), "utf-8");
  EXPECT_EQ(m->parameter("q"), "1");
  EXPECT_FALSE(m->parameter("Charset").has_value());
  ASSERT_EQ(m->parameters().size(), 2u);
  EXPECT_EQ(m->parameters()[0].first, "charset");
}

}  // namespace
}  // namespace duvrel::net
