// Console lines as the host prints them and the runtime logs them.
#include "devtools/console_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duvrel::devtools {
namespace {

TEST(ConsoleText, NamesThePageMethodAndWritesArgumentsAsJavaScriptWould) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"type":"log","args":[{"type":"string","value":"a b"},{"type":"number","value":2}]})",
       "console.log: a b 2"},
      // The protocol's names for the page's methods.
      {R"({"type":"warning","args":[{"type":"string","value":"w"}]})", "console.warn: w"},
      {R"({"type":"startGroup","args":[]})", "console.group:"},
      {R"({"type":"startGroupCollapsed"})", "console.groupCollapsed:"},
      {R"({"type":"endGroup"})", "console.groupEnd:"},
      {R"({"args":[{"type":"boolean","value":true}]})", "console.log: true"},
      {R"({"type":"error","args":[{"type":"undefined"},{"type":"object","subtype":"null","value":null}]})",
       "console.error: undefined null"},
      {R"({"type":"info","args":[{"type":"number","unserializableValue":"NaN"},{"type":"bigint","unserializableValue":"12n"}]})",
       "console.info: NaN 12n"},
      {R"({"type":"log","args":[{"type":"object","className":"Object","description":"Object"},{"type":"function"}]})",
       "console.log: Object function"},
      // Members of the wrong type read as missing.
      {R"({"type":7,"args":{"0":1}})", "console.log:"},
  };
  for (const auto& [params, line] : cases) {
    EXPECT_EQ(format_console_call(*parse_json(params)), line) << params;
  }
}

TEST(ConsoleText, UncaughtExceptionsByDescriptionElseText) {
  EXPECT_EQ(
      format_uncaught_exception(*parse_json(
          R"({"exceptionDetails":{"text":"Uncaught","exception":{"type":"object","description":"Error: x\n    at y"}}})")),
      "uncaught: Error: x\n    at y");
  EXPECT_EQ(
      format_uncaught_exception(*parse_json(
          R"({"exceptionDetails":{"text":"Uncaught","exception":{"type":"string","value":"thrown"}}})")),
      "uncaught: thrown");
  EXPECT_EQ(
      format_uncaught_exception(*parse_json(R"({"exceptionDetails":{"text":"Script error."}})")),
      "uncaught: Script error.");
  EXPECT_EQ(format_uncaught_exception(*parse_json(R"({"exceptionDetails":"odd"})")), "uncaught: ");
}

}  // namespace
}  // namespace duvrel::devtools
