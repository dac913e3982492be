// Reading what the browser sends: a page's odd string or a member of an unexpected type must not
// cost the whole message, nor throw.
#include "devtools/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duvrel::devtools {
namespace {

TEST(ProtocolJson, UnpairedSurrogateEscapesReadAsReplacementCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(["a\ud800b"])",
       "a\xEF\xBF\xBD"
       "b"},                                                          // high half alone
      {R"(["\uDC00"])", "\xEF\xBF\xBD"},                              // low half alone
      {R"(["\ud800"])", "\xEF\xBF\xBD"},                              // at the end
      {R"(["\ud800\ud800\udc00"])", "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // then a real pair
      {R"(["\\ud800"])", "\\ud800"},                      // an escaped backslash, not an escape
      {R"(["\ud83d\ude00 ok"])", "\xF0\x9F\x98\x80 ok"},  // a pair stays as it is
  };
  // Each also as a long string, which is read apart from the rest of the message.
  const std::string pad(100'000, 'p');
  for (const auto& [text, expected] : cases) {
    const std::optional<Json> parsed = parse_json(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ((*parsed)[0], expected) << text;
    const std::optional<Json> long_one = parse_json("[\"" + pad + text.substr(2));
    ASSERT_TRUE(long_one.has_value()) << text;
    EXPECT_EQ((*long_one)[0], pad + expected) << text;
  }
  EXPECT_FALSE(parse_json(R"(["unterminated)").has_value());
  EXPECT_FALSE(parse_json(R"(["\ud800)").has_value());
}

// Only a paused request's copy of its body as text is left out; a page's value of that name is
// read as it came.
TEST(ProtocolJson, OnlyTheRequestsBodyTextIsLeftOut) {
  const std::optional<Json> message =
      parse_json(R"({"params":{"request":{"postData":"body","url":"u"}},)"
                 R"("result":{"request":{"postData":"page"},"postData":{"a":1}}})");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ((*message)["params"]["request"], (Json{{"url", "u"}}));
  EXPECT_EQ((*message)["result"]["request"]["postData"], "page");
  EXPECT_EQ((*message)["result"]["postData"], (Json{{"a", 1}}));
}

TEST(ProtocolJson, AccessorsReadWrongTypesAsEmptyAndNeverThrow) {
  const std::optional<Json> message = parse_json(
      R"({"id":"7","method":5,"params":[1],"flag":"true","n":1.5,"obj":"x","arr":{"a":1}})");
  ASSERT_TRUE(message.has_value());
  EXPECT_FALSE(integer_member(*message, "id").has_value());  // a string, not a number
  EXPECT_FALSE(integer_member(*message, "n").has_value());   // not an integer
  EXPECT_EQ(string_member(*message, "method"), "");
  EXPECT_FALSE(bool_member(*message, "flag"));
  EXPECT_TRUE(object_member(*message, "params").empty());
  EXPECT_TRUE(object_member(*message, "params").is_object());
  EXPECT_TRUE(object_member(*message, "obj").is_object());
  EXPECT_TRUE(array_member(*message, "arr").is_array());
  EXPECT_TRUE(array_member(*message, "arr").empty());
  EXPECT_EQ(member(*message, "missing"), nullptr);
  // Members of what is not an object at all.
  for (const Json& not_object : {Json(nullptr), Json(3), Json("text"), Json::array({1, 2})}) {
    EXPECT_EQ(member(not_object, "id"), nullptr);
    EXPECT_EQ(string_member(not_object, "id"), "");
    EXPECT_TRUE(object_member(not_object, "id").empty());
  }
}

TEST(ProtocolJson, WireTextRepairsWhatIsNotUtf8) {
  const Json value = {{"value", std::string("a\xFF"
                                            "b")}};
  EXPECT_EQ(to_wire(value),
            "{\"value\":\"a\xEF\xBF\xBD"
            "b\"}");
}

}  // namespace
}  // namespace duvrel::devtools
