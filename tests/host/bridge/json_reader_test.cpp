#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/json_reader.h"

namespace duvrel::bridge {
namespace {

using json = nlohmann::json;

std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

std::string nested_objects(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "{\"k\":";
  s += "1";
  s += std::string(depth, '}');
  return s;
}

TEST(JsonReader, DepthLimit) {
  EXPECT_EQ(kMaxJsonDepth, 256u);
  EXPECT_TRUE(read_json(nested(256)));
  EXPECT_TRUE(read_json(nested_objects(256)));
  for (const std::string& deep : {nested(257), nested_objects(257), nested(5000000)}) {
    Result<json> r = read_json(deep);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "JSON nested deeper than 256 levels");
  }
  // Mixed nesting counts both kinds; a deep value inside a wide one too.
  EXPECT_FALSE(read_json("[{\"a\":" + nested(256) + "}]"));
  EXPECT_TRUE(read_json("[" + nested(255) + "," + nested(255) + "]"));
  EXPECT_FALSE(read_json(nested(3), 2));
  EXPECT_TRUE(read_json(nested(2), 2));
}

TEST(JsonReader, ValuesAsTheLibraryReadsThem) {
  for (const char* text :
       {R"({"a":[1,-2,3.5,"x",true,false,null,{}],"b":{"c":[]}})", "18446744073709551615",
        "-9223372036854775808", "1e300", "\"\\u00e9\"", "[[],[[]],{}]", " 7 "}) {
    Result<json> r = read_json(text);
    ASSERT_TRUE(r) << text << ": " << r.error().message;
    EXPECT_EQ(*r, json::parse(text)) << text;
  }
  // A repeated key keeps the last value, as the library's own parser does.
  EXPECT_EQ(*read_json(R"({"a":1,"a":2})"), json::parse(R"({"a":1,"a":2})"));
}

TEST(JsonReader, ErrorsAreTheParsersMessage) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"[1,]",
       "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; "
       "expected '[', '{', or a literal"},
      {"1 2",
       "parse error at line 1, column 3: syntax error while parsing value - unexpected "
       "number literal; expected end of input"},
  };
  for (const Case& c : cases) {
    Result<json> r = read_json(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message);
  }
  for (const std::string& bad :
       {std::string("\"\xFF\""), std::string("\"\xC0\x80\""), std::string("\"\xED\xA0\x80\""),
        std::string("[\"a\"\0]", 6), std::string("\"\x01\"")}) {
    Result<json> r = read_json(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message.rfind("parse error", 0), 0u) << r.error().message;
  }
}

// Strings of 64 KiB or more are read apart from the rest of the text: the values are the
// library's own, wherever such a string stands (a key, nested, beside short ones), and what the
// library refuses in a string is refused there too.
TEST(JsonReader, LongStringsReadAsTheLibraryReadsThem) {
  const std::string pad(70'000, 'p');
  const std::string q = "\"" + pad;
  const std::vector<std::string> accepted = {
      q + "\"",
      "[" + q + "\\n\\t\\\"\\\\\\/\\u00e9\\ud83d\\ude00\xc3\xa9\"]",
      "{" + q + "\":" + q + "x\", \"short\": [\"a\", {\"b\": " + q + "y\"}]}",
      "[\"a\\\"" + pad + "\", \"\", " + q + "\\\\\"]",
  };
  for (const std::string& text : accepted) {
    SCOPED_TRACE(text.substr(0, 40));
    Result<json> read = read_json(text);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, json::parse(text));
    EXPECT_TRUE(check_json(text));
  }
  EXPECT_EQ(*read_json("[" + q + "\\ud800\"]"), json::array({pad + "\xEF\xBF\xBD"}));
  const std::vector<std::string> refused = {
      "[" + q + "\x01\"]",   // a raw control character
      "[" + q + "\\x\"]",    // an escape JSON does not have
      "[" + q + "\\u12\"]",  // a short \\u escape
      "[" + q + "\xff\"]",   // not UTF-8
      "[" + q + "\"",        // the array not closed
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(text.size() - 6));
    EXPECT_FALSE(read_json(text));
    EXPECT_FALSE(check_json(text));
    EXPECT_FALSE(json::accept(text));
  }
}

TEST(JsonReader, NumberOverflowIsAnError) {
  Result<json> r = read_json("1e999");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "number overflow parsing '1e999'");
}

TEST(JsonReader, WriteReplacesInvalidUtf8) {
  EXPECT_EQ(write_json(json("a\xFF"
                            "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(write_json(json{{"k", {1, 2}}}), R"({"k":[1,2]})");
}

// Strings are written without the library's serialiser; the bytes must be the ones it writes.
TEST(JsonReader, StringsAreWrittenAsTheLibraryWritesThem) {
  std::vector<std::string> texts = {
      "",
      "Command plugin:window|start_dragging not allowed by ACL",
      "quote \" backslash \\ slash / delete \x7F",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // two, three and four bytes
      std::string("nul \0 inside", 12),
      "\"\\",
  };
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls.push_back(c);
  texts.push_back(controls);
  for (const std::string& text : texts) {
    EXPECT_EQ(write_json(json(text)), json(text).dump()) << text;
  }
}

}  // namespace
}  // namespace duvrel::bridge
