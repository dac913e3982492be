#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bridge/channel_plugin.h"
#include "bridge/json_reader.h"
#include "bridge/message_channel.h"
#include "bridge/message_limits.h"
#include "bridge_fixture.h"

namespace duvrel::bridge {
namespace {

using testing::BridgeSetup;
using testing::kKey;
using json = nlohmann::json;

json message(std::string cmd, std::string_view key = kKey) {
  return json{{"cmd", std::move(cmd)},
              {"callback", 21},
              {"error", 22},
              {"payload", {{"x", 1}}},
              {"options", {{"customProtocolIpcBlocked", true}}},
              {std::string(kInvokeKeyField), std::string(key)}};
}

const std::string kRunCallback = "window.__DUVREL_INTERNALS__.runCallback(";

TEST(MessageChannel, RepliesAreRunCallbackScripts) {
  const BridgeSetup setup;
  const std::string drag = "plugin:window|start_dragging";
  EXPECT_EQ(handle_page_message(message(drag).dump(), manifest::kServiceStartAddress, setup.webview,
                                setup.state()),
            kRunCallback + "22, \"Command plugin:window|start_dragging not allowed by ACL\")");
  // The document URL is the origin: a local document may reach the (empty) application handler.
  EXPECT_EQ(handle_page_message(message("greet").dump(), "http://duvrel.localhost/index.html",
                                setup.webview, setup.state()),
            kRunCallback + "22, \"Command greet not found\")");
  EXPECT_EQ(handle_page_message(message("greet").dump(), manifest::kServiceStartAddress,
                                setup.webview, setup.state()),
            kRunCallback + "22, \"Command greet not allowed by ACL\")");
  // A document URL that does not parse counts as remote.
  EXPECT_EQ(handle_page_message(message("greet").dump(), "not a url", setup.webview, setup.state()),
            kRunCallback + "22, \"Command greet not allowed by ACL\")");
}

TEST(MessageChannel, HeadersOptionReachesTheChannelPlugin) {
  const BridgeSetup setup;
  json m = message(std::string(kChannelFetchKey));
  EXPECT_EQ(
      handle_page_message(m.dump(), manifest::kServiceStartAddress, setup.webview, setup.state()),
      kRunCallback + "22, \"missing channel id header\")");
  m["options"]["headers"] = {{std::string(kChannelIdHeader), "7"}};
  EXPECT_EQ(
      handle_page_message(m.dump(), manifest::kServiceStartAddress, setup.webview, setup.state()),
      kRunCallback + "22, \"data not found\")");
  m["options"]["headers"] = {{"duvrel-channel-id", "-"}};  // names are case-insensitive
  EXPECT_EQ(
      handle_page_message(m.dump(), manifest::kServiceStartAddress, setup.webview, setup.state()),
      kRunCallback + "22, \"missing channel id header\")");
}

TEST(MessageChannel, ParsedFields) {
  json m = message("plugin:a|b");
  m["options"]["headers"] = {{"X-One", "1"}, {"bad name", "2"}, {"X-Two", "a\r\nb"}};
  Result<InvokeRequest> r = parse_page_message(m.dump(), "https://example.com/page?q#f");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->cmd, "plugin:a|b");
  EXPECT_EQ(r->callback, 21u);
  EXPECT_EQ(r->error, 22u);
  EXPECT_EQ(std::get<json>(r->body), (json{{"x", 1}}));
  EXPECT_EQ(r->invoke_key, kKey);
  EXPECT_EQ(r->origin->href(), "https://example.com/page?q#f");
  // Pairs that are not a valid header name and value are left out.
  EXPECT_EQ(r->headers.fields(), (std::vector<net::Headers::Field>{{"X-One", "1"}}));
  // Options are optional.
  m.erase("options");
  EXPECT_TRUE(parse_page_message(m.dump(), "https://example.com/"));
  m["options"] = nullptr;
  EXPECT_TRUE(parse_page_message(m.dump(), "https://example.com/"));
}

TEST(MessageChannel, MalformedMessagesGoToTheConsole) {
  const BridgeSetup setup;
  auto script = [&](const std::string& text) {
    return handle_page_message(text, manifest::kServiceStartAddress, setup.webview, setup.state())
        .value_or("<none>");
  };
  auto with = [](const char* field, json value) {
    json m = message("x");
    m[field] = std::move(value);
    return m.dump();
  };
  auto without = [](const std::string& field) {
    json m = message("x");
    m.erase(field);
    return m.dump();
  };
  struct Case {
    std::string text;
    std::string fragment;  // part of the console message
  };
  const std::vector<Case> cases = {
      {"not json", "parse error"},
      {"", "parse error"},
      {"[1,2]", "expected a JSON object"},
      {"{\"cmd\":\"\xFF\"}", "UTF-8"},
      {std::string(300, '[') + std::string(300, ']'), "nested deeper than 256 levels"},
      {without("cmd"), "missing field `cmd`"},
      {without("callback"), "missing field `callback`"},
      {without("error"), "missing field `error`"},
      {without("payload"), "missing field `payload`"},
      {without(std::string(kInvokeKeyField)), "missing field `__DUVREL_INVOKE_KEY__`"},
      {with("cmd", 5), "field `cmd` must be a string"},
      {with("callback", -1), "field `callback` must be an unsigned 32-bit number"},
      {with("callback", 4294967296), "field `callback` must be an unsigned 32-bit number"},
      {with("error", 1.5), "field `error` must be an unsigned 32-bit number"},
      {with("options", "x"), "field `options` must be an object"},
      {with("options", {{"headers", {{"a", 1}}}}), "map of text to text"},
      {with("options", {{"customProtocolIpcBlocked", "yes"}}), "must be a boolean"},
  };
  for (const Case& c : cases) {
    const std::string s = script(c.text);
    EXPECT_EQ(s.rfind("console.error(\"", 0), 0u) << c.fragment << ": " << s;
    EXPECT_EQ(s.back(), ')') << s;
    EXPECT_NE(s.find(c.fragment), std::string::npos) << s;
    // One argument: a JSON string.
    EXPECT_TRUE(json::accept(s.substr(14, s.size() - 15))) << s;
  }
}

TEST(MessageChannel, WrongInvokeKeyIsNeverAnswered) {
  const BridgeSetup setup;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(handle_page_message(message("greet", "nope").dump(), "http://duvrel.localhost/",
                                   setup.webview, setup.state()));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(err.find("nope"), std::string::npos);
  EXPECT_EQ(err.find(kKey), std::string::npos);
}

// A message over the bound is not parsed. Only a call in the page scripts' layout with the right
// key is answered (with the error); each refusal is one line on standard error.
TEST(MessageChannel, MessagesOverTheBoundAreRefusedUnread) {
  const BridgeSetup setup;
  const std::string key_member = "{\"" + std::string(kInvokeKeyField) + "\":\"";
  const auto scripts_layout = [&](std::string_view key, std::string_view cmd) {
    return key_member + std::string(key) + "\",\"cmd\":\"" + std::string(cmd) +
           "\",\"callback\":21,\"error\":22,\"options\":{},\"payload\":\"";
  };
  const auto of_length = [](std::string start, std::size_t length) {
    start.resize(length - 2, 'x');
    return start + "\"}";
  };
  const std::string answered = kRunCallback + "22, " + write_json(message_too_large_text()) + ")";
  struct Case {
    std::string text;
    std::optional<std::string> reply;
  };
  const std::vector<Case> cases = {
      {of_length(scripts_layout(kKey, "plugin:a|\\\"b"), kMaxMessageBytes + 1), answered},
      {of_length(scripts_layout("wrong-key-of-any-length", "x"), kMaxMessageBytes + 1), {}},
      {of_length(scripts_layout(std::string(kKey).substr(1) + "!", "x"), kMaxMessageBytes + 1), {}},
      {of_length("{\"cmd\":\"x\",\"callback\":1,\"error\":2,\"payload\":\"", kMaxMessageBytes + 1),
       {}},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        handle_page_message(c.text, manifest::kServiceStartAddress, setup.webview, setup.state()),
        c.reply);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find(kKey), std::string::npos);
  }
  // At the bound the message is read as any other.
  json at_bound = message("plugin:window|start_dragging");
  at_bound["payload"] = "";
  const std::size_t room = kMaxMessageBytes - at_bound.dump().size();
  at_bound["payload"] = std::string(room, 'x');
  ASSERT_EQ(at_bound.dump().size(), kMaxMessageBytes);
  EXPECT_EQ(handle_page_message(at_bound.dump(), manifest::kServiceStartAddress, setup.webview,
                                setup.state()),
            kRunCallback + "22, \"Command plugin:window|start_dragging not allowed by ACL\")");
}

TEST(MessageChannel, LargeRepliesUseJsonParseUpToTheCap) {
  // A granted command whose plugin answers with a large object, to reach the reply thresholds.
  PermissionSet permissions;
  permissions.allowed["plugin:big|get"] = {Grant{LocalContext{}, {*Glob::compile("*")}, {}}};
  PluginRegistry plugins;
  Plugin big;
  big.name = "big";
  big.handle_command = [](const PluginCall&) -> std::optional<InvokeReply> {
    return InvokeReply::success(json{{"text", std::string(20000, 'a') + "'\\"}});
  };
  plugins.register_plugin(std::move(big));
  const BridgeState state{kKey, permissions, plugins};
  const std::string text = message("plugin:big|get").dump();
  const std::optional<std::string> s =
      handle_page_message(text, "http://duvrel.localhost/", testing::main_webview(), state);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rfind(kRunCallback + "21, JSON.parse('{", 0), 0u);
  EXPECT_NE(s->find("\\'\\\\\\\\\"}')"), std::string::npos) << s->substr(s->size() - 30);
  // With a cap the escaped text reaches, the JSON text is passed as it is.
  const std::optional<std::string> capped =
      handle_page_message(text, "http://duvrel.localhost/", testing::main_webview(), state, 20010);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->rfind(kRunCallback + "21, {\"text\"", 0), 0u);
}

}  // namespace
}  // namespace duvrel::bridge
