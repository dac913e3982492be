// The message entry: the script names the binding the engines add, and what it sends is read back.
#include "devtools/message_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace duvrel::devtools {
namespace {

TEST(MessageEntry, ScriptTakesTheBindingTheEnginesAdd) {
  const std::string script(message_entry_script());
  const std::string binding = std::string("globalThis.") + kMessageBinding;
  EXPECT_NE(script.find("const binding = " + binding + ";"), std::string::npos) << script;
  EXPECT_NE(script.find("delete " + binding + ";"), std::string::npos) << script;
  // Comment lines stay in the source file, out of every document.
  EXPECT_EQ(script.find("//"), std::string::npos);
}

TEST(MessageEntry, PostedTextAndJsonAreToldApart) {
  const auto text = read_posted_message("s{\"looks\":\"like json\"}");
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->is_text);
  EXPECT_EQ(text->body, "{\"looks\":\"like json\"}");
  const auto empty_text = read_posted_message("s");
  ASSERT_TRUE(empty_text.has_value());
  EXPECT_TRUE(empty_text->is_text);
  EXPECT_EQ(empty_text->body, "");
  const auto json = read_posted_message("j[1,2]");
  ASSERT_TRUE(json.has_value());
  EXPECT_FALSE(json->is_text);
  EXPECT_EQ(json->body, "[1,2]");
  EXPECT_FALSE(read_posted_message("").has_value());
  EXPECT_FALSE(read_posted_message("x1").has_value());
}

}  // namespace
}  // namespace duvrel::devtools
