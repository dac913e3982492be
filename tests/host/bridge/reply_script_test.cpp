#include <gtest/gtest.h>

#include <string>

#include "bridge/reply_script.h"

namespace duvrel::bridge {
namespace {

using json = nlohmann::json;

// A JSON array text of exactly `size` bytes: ["aaa..."].
std::string array_text(std::size_t size, char fill = 'a') {
  return "[\"" + std::string(size - 4, fill) + "\"]";
}

TEST(ReplyScript, JsonParseThreshold) {
  struct Case {
    std::string text;
    bool via_json_parse;
  };
  const Case cases[] = {
      {array_text(10240), false},  // "longer than 10240" is needed
      {array_text(10241), true},
      {"{\"a\":\"" + std::string(10240, 'x') + "\"}", true},
      {"\"" + std::string(20000, 'x') + "\"", false},  // a string: not an object or array
      {std::string(20000, '1'), false},                // a number
      {"[]", false},
  };
  for (const Case& c : cases) {
    const std::string expr = js_value_expression(c.text);
    if (c.via_json_parse) {
      EXPECT_EQ(expr, "JSON.parse('" + c.text + "')");
    } else {
      EXPECT_EQ(expr, c.text);
    }
  }
}

TEST(ReplyScript, EscapingAndTheCap) {
  // 10241 bytes with one single quote and one backslash (JSON writes it as two).
  const std::string text = "[\"'\\\\" + std::string(10241 - 7, 'z') + "\"]";
  ASSERT_EQ(text.size(), 10241u);
  const std::string escaped = "[\"\\'\\\\\\\\" + std::string(10241 - 7, 'z') + "\"]";
  EXPECT_EQ(js_value_expression(text), "JSON.parse('" + escaped + "')");
  // The escaped text is 3 bytes longer. The cap applies to it: at or above the cap, the JSON
  // text goes as it is.
  ASSERT_EQ(escaped.size(), text.size() + 3);
  EXPECT_EQ(js_value_expression(text, escaped.size() + 1), "JSON.parse('" + escaped + "')");
  EXPECT_EQ(js_value_expression(text, escaped.size()), text);
  EXPECT_EQ(js_value_expression(text, escaped.size() - 1), text);
  EXPECT_EQ(kMaxEscapedLiteral, 1073741822u);
}

TEST(ReplyScript, Scripts) {
  EXPECT_EQ(run_callback_script(7, json("Command x not found")),
            "window.__DUVREL_INTERNALS__.runCallback(7, \"Command x not found\")");
  EXPECT_EQ(run_callback_script(4294967295u, json::object()),
            "window.__DUVREL_INTERNALS__.runCallback(4294967295, {})");

  InvokeRequest request;
  request.callback = 1;
  request.error = 2;
  EXPECT_EQ(reply_script(request, InvokeReply::failure("no")),
            "window.__DUVREL_INTERNALS__.runCallback(2, \"no\")");
  EXPECT_EQ(reply_script(request, InvokeReply::success(json{{"a", true}})),
            "window.__DUVREL_INTERNALS__.runCallback(1, {\"a\":true})");
  EXPECT_EQ(reply_script(request, InvokeReply::success(std::vector<std::uint8_t>{0, 255})),
            "window.__DUVREL_INTERNALS__.runCallback(1, [0,255])");

  // Console messages are JSON strings, so quotes, line breaks and "</script>" cannot escape.
  EXPECT_EQ(console_error_script("bad \"x\"\n</script>"),
            "console.error(\"bad \\\"x\\\"\\n</script>\")");
  // Invalid UTF-8 is replaced rather than failing.
  EXPECT_EQ(console_error_script("\xFF"), "console.error(\"\xEF\xBF\xBD\")");
}

}  // namespace
}  // namespace duvrel::bridge
