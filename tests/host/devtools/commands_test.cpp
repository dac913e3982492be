// The id -> reply table: every reply reaches its own command, events come back, and no command
// is left waiting when its target crashes, its session ends or the browser goes.
#include "devtools/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace duvrel::devtools {
namespace {

struct Replies {
  std::map<std::string, Json> got;  // by the command's name in the test
  Commands::ReplyHandler to(const std::string& name) {
    return [this, name](const Json& reply) { got[name] = reply; };
  }
};

std::string reply_text(std::int64_t id, const char* result) {
  return R"({"id":)" + std::to_string(id) + R"(,"result":)" + result + "}";
}

TEST(DevToolsCommands, RepliesReachTheirCommandsInAnyOrder) {
  Commands commands;
  Replies replies;
  const Commands::Outgoing a =
      commands.command("", "Target.createTarget", {{"url", "a"}}, replies.to("a"));
  const Commands::Outgoing b =
      commands.command("S1", "Runtime.evaluate", Json::object(), replies.to("b"));
  const Commands::Outgoing quiet = commands.command("S1", "Page.enable", Json::object());
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(b.id, quiet.id);
  EXPECT_EQ(parse_json(a.text),
            (Json{{"id", a.id}, {"method", "Target.createTarget"}, {"params", {{"url", "a"}}}}));
  EXPECT_EQ(string_member(*parse_json(b.text), "sessionId"), "S1");
  EXPECT_EQ(commands.waiting(), 2u);  // a command without a handler waits for nothing

  EXPECT_FALSE(commands.receive(reply_text(b.id, R"({"b":1})")).has_value());
  EXPECT_FALSE(commands.receive(reply_text(a.id, R"({"a":1})")).has_value());
  EXPECT_FALSE(commands.receive(reply_text(a.id, R"({"again":1})")).has_value());  // no one waits
  EXPECT_FALSE(commands.receive(reply_text(quiet.id, "{}")).has_value());
  EXPECT_EQ(object_member(replies.got["a"], "result"), (Json{{"a", 1}}));
  EXPECT_EQ(object_member(replies.got["b"], "result"), (Json{{"b", 1}}));
  EXPECT_EQ(commands.waiting(), 0u);

  const Commands::Outgoing failing =
      commands.command("", "Fetch.enable", Json::object(), replies.to("failing"));
  commands.receive(R"({"id":)" + std::to_string(failing.id) +
                   R"(,"error":{"code":-32000,"message":"no such thing"}})");
  EXPECT_EQ(reply_error(replies.got["failing"]), "no such thing");
  EXPECT_EQ(reply_error(replies.got["a"]), std::nullopt);
}

TEST(DevToolsCommands, EventsComeBackAndOddMessagesAreDropped) {
  Commands commands;
  // A page string with a lone surrogate costs only that character, not the event.
  const std::optional<Event> event = commands.receive(
      R"({"method":"Runtime.consoleAPICalled","sessionId":"S","params":{"args":[{"value":"a\ud800"}]}})");
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->session, "S");
  EXPECT_EQ(event->method, "Runtime.consoleAPICalled");
  EXPECT_EQ(event->params["args"][0]["value"], "a\xEF\xBF\xBD");

  const std::optional<Event> browser = commands.receive(R"({"method":"Target.targetCreated"})");
  ASSERT_TRUE(browser.has_value());
  EXPECT_EQ(browser->session, "");
  EXPECT_TRUE(browser->params.is_object());

  // Members of unexpected types read as missing.
  const std::optional<Event> odd =
      commands.receive(R"({"method":"X.y","sessionId":7,"params":[1]})");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->session, "");
  EXPECT_TRUE(odd->params.empty());
  for (const char* text :
       {"", "not json", "[1,2]", R"({"method":5})", R"({"id":"1"})", R"({"params":{}})"}) {
    EXPECT_FALSE(commands.receive(text).has_value()) << text;
  }
}

TEST(DevToolsCommands, CrashedOrDetachedTargetsFailTheirCommandsAndTheBrowserFailsTheRest) {
  Commands commands;
  Replies replies;
  commands.command("PAGE", "Runtime.evaluate", Json::object(), replies.to("page"));
  commands.command("FRAME", "Runtime.evaluate", Json::object(), replies.to("frame"));
  commands.command("", "Target.getTargets", Json::object(), replies.to("browser"));

  // The crash arrives on the crashed target's own session, and passes on as an event.
  const std::optional<Event> crashed =
      commands.receive(R"({"method":"Inspector.targetCrashed","sessionId":"PAGE","params":{}})");
  ASSERT_TRUE(crashed.has_value());
  EXPECT_EQ(reply_error(replies.got["page"]), "the target crashed");
  EXPECT_FALSE(replies.got.contains("frame"));
  EXPECT_TRUE(commands.crashed("PAGE"));
  EXPECT_FALSE(commands.crashed("FRAME"));
  EXPECT_FALSE(commands.crashed(""));
  // The crashed page's session stays usable: what is sent after the crash waits again.
  commands.command("PAGE", "Page.reload", Json::object(), replies.to("reload"));
  // The reload brought a renderer back.
  commands.receive(
      R"({"method":"Inspector.targetReloadedAfterCrash","sessionId":"PAGE","params":{}})");
  EXPECT_FALSE(commands.crashed("PAGE"));
  // A session that crashes and ends is not left marked.
  commands.receive(R"({"method":"Inspector.targetCrashed","sessionId":"FRAME","params":{}})");
  EXPECT_TRUE(commands.crashed("FRAME"));

  // A session's end arrives on its parent's session, naming the child.
  ASSERT_TRUE(commands
                  .receive(R"({"method":"Target.detachedFromTarget","sessionId":"PAGE",)"
                           R"("params":{"sessionId":"FRAME"}})")
                  .has_value());
  EXPECT_EQ(reply_error(replies.got["frame"]), "the target crashed");
  EXPECT_FALSE(commands.crashed("FRAME"));
  EXPECT_FALSE(replies.got.contains("browser"));
  EXPECT_FALSE(replies.got.contains("reload"));
  EXPECT_EQ(commands.waiting(), 2u);

  // A failed command's handler may send again; that command waits like any other.
  commands.command("", "Browser.close", Json::object(), [&](const Json& reply) {
    replies.got["close"] = reply;
    commands.command("", "Browser.getVersion", Json::object(), replies.to("late"));
  });
  commands.fail_all("browser is gone");
  EXPECT_EQ(reply_error(replies.got["browser"]), "browser is gone");
  EXPECT_EQ(reply_error(replies.got["reload"]), "browser is gone");
  EXPECT_EQ(reply_error(replies.got["close"]), "browser is gone");
  EXPECT_EQ(commands.waiting(), 1u);  // the late one
  commands.clear();
  EXPECT_EQ(commands.waiting(), 0u);
  EXPECT_FALSE(replies.got.contains("late"));
}

}  // namespace
}  // namespace duvrel::devtools
