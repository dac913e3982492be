#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/channel_plugin.h"
#include "bridge/command_key.h"
#include "bridge/dispatch.h"
#include "bridge/invoke_key_check.h"
#include "bridge/message_limits.h"
#include "bridge_fixture.h"

namespace duvrel::bridge {
namespace {

using testing::BridgeSetup;
using testing::kKey;
using testing::not_allowed;
using testing::not_found;

InvokeRequest request_for(std::string cmd, std::string_view origin, std::string_view key = kKey) {
  InvokeRequest r;
  r.cmd = std::move(cmd);
  r.callback = 11;
  r.error = 12;
  r.origin = *net::Url::parse(origin);
  r.body = nlohmann::json::object();
  r.invoke_key = std::string(key);
  return r;
}

// The error text of a reply, or "<no reply>" / "<ok>".
std::string answer(const DispatchOutcome& outcome) {
  if (std::holds_alternative<NoReply>(outcome)) return "<no reply>";
  const InvokeReply& reply = std::get<InvokeReply>(outcome);
  if (reply.ok) return "<ok>";
  return std::get<nlohmann::json>(reply.body).get<std::string>();
}

TEST(CommandKey, Parsing) {
  struct Case {
    std::string_view key;
    bool group_command;
    std::string_view group;
    std::string_view command;
  };
  const Case cases[] = {
      {"plugin:window|start_dragging", true, "window", "start_dragging"},
      {"plugin:", true, "", ""},
      {"plugin", false, "", ""},
      {"plugin:window", true, "window", ""},
      {"plugin:window|", true, "window", ""},
      {"plugin:window|title|extra|more", true, "window", "title"},
      {"plugin:|x", true, "", "x"},
      {"Plugin:window|title", false, "", ""},
      {"my_command", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const CommandKey k = parse_command_key(c.key);
    EXPECT_EQ(k.group_command, c.group_command) << c.key;
    EXPECT_EQ(k.group, c.group) << c.key;
    EXPECT_EQ(k.command, c.command) << c.key;
  }
}

// The outcomes in this program, for a page of the service and for a local page.
TEST(Dispatch, OutcomesInThisProgram) {
  const BridgeSetup setup;
  const std::string service = testing::service_origin();
  const std::string local(testing::kLocalOrigin);
  struct Case {
    std::string cmd;
    std::string from_service;
    std::string from_local;
  };
  const std::string drag = "plugin:window|start_dragging";
  const std::vector<Case> cases = {
      {drag, not_allowed(drag), not_allowed(drag)},
      {"plugin:window|internal_toggle_maximize",
       not_allowed("plugin:window|internal_toggle_maximize"),
       not_allowed("plugin:window|internal_toggle_maximize")},
      // A group that does not exist is refused by the check, not reported missing.
      {"plugin:nosuchgroup|x", not_allowed("plugin:nosuchgroup|x"),
       not_allowed("plugin:nosuchgroup|x")},
      {"plugin:tray|new", not_allowed("plugin:tray|new"), not_allowed("plugin:tray|new")},
      // "plugin:" alone is a group command; "plugin" is an application command.
      {"plugin:", not_allowed("plugin:"), not_allowed("plugin:")},
      {"plugin", not_allowed("plugin"), not_found("plugin")},
      // A second '|' stays in the key, and in the message.
      {"plugin:window|set_title|more", not_allowed("plugin:window|set_title|more"),
       not_allowed("plugin:window|set_title|more")},
      {"greet", not_allowed("greet"), not_found("greet")},
      {"", not_allowed(""), not_found("")},
      // The channel-fetch command is never checked; without a channel id it fails in the plugin.
      {std::string(kChannelFetchKey), "missing channel id header", "missing channel id header"},
      // The exemption is for that exact key only.
      {std::string(kChannelFetchKey) + "|x", not_allowed(std::string(kChannelFetchKey) + "|x"),
       not_allowed(std::string(kChannelFetchKey) + "|x")},
      {"plugin:__duvrel_channel__|fetch", not_allowed("plugin:__duvrel_channel__|fetch"),
       not_allowed("plugin:__duvrel_channel__|fetch")},
      {"plugin:__DUVREL_CHANNEL__|other", not_allowed("plugin:__DUVREL_CHANNEL__|other"),
       not_allowed("plugin:__DUVREL_CHANNEL__|other")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(dispatch(request_for(c.cmd, service), setup.webview, setup.state())),
              c.from_service)
        << c.cmd;
    EXPECT_EQ(answer(dispatch(request_for(c.cmd, local), setup.webview, setup.state())),
              c.from_local)
        << c.cmd;
  }
  // A local page on another port, and an unreadable origin (remote).
  EXPECT_EQ(answer(dispatch(request_for("greet", "http://duvrel.localhost:9999/x"), setup.webview,
                            setup.state())),
            not_found("greet"));
  InvokeRequest unknown = request_for("greet", service);
  unknown.origin.reset();
  EXPECT_EQ(answer(dispatch(unknown, setup.webview, setup.state())), not_allowed("greet"));
}

// A refusal names at most 1 KiB of the key, cut where a character starts.
TEST(Dispatch, RefusalsCutLongCommandKeys) {
  const BridgeSetup setup;
  const std::string start = "plugin:window|";
  const std::string exact = start + std::string(kMaxShownKeyBytes - start.size(), 'k');
  const std::string longer = exact + "k";
  // A two-byte character whose second byte would be the 1025th.
  const std::string straddling =
      start + std::string(kMaxShownKeyBytes - start.size() - 1, 'k') + "\xC3\xA9tail";
  const struct {
    std::string key;
    std::string shown;
  } cases[] = {
      {exact, exact},
      {longer, exact + "\u2026"},
      {start + std::string(10 * 1024, 'k'), exact + "\u2026"},
      {straddling, straddling.substr(0, kMaxShownKeyBytes - 1) + "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(dispatch(request_for(c.key, "https://app.duvrelstudy.com"), setup.webview,
                              setup.state())),
              not_allowed(c.shown));
  }
  EXPECT_EQ(answer(dispatch(request_for(std::string(2000, 'a'), "http://duvrel.localhost"),
                            setup.webview, setup.state())),
            not_found(std::string(kMaxShownKeyBytes, 'a') + "\u2026"));
}

TEST(Dispatch, ChannelFetch) {
  BridgeSetup setup;
  auto store = std::make_shared<ChannelStore>();
  PluginRegistry plugins;
  plugins.register_plugin(make_channel_plugin(store));
  const BridgeState state{kKey, setup.permissions, plugins};
  store->put(7, {1, 2, 3});

  struct Case {
    std::optional<std::string> header;
    std::string answer;
  };
  const Case cases[] = {
      {std::nullopt, "missing channel id header"},
      {"-", "missing channel id header"},
      {"+", "missing channel id header"},
      {"", "missing channel id header"},
      {"-7", "missing channel id header"},
      {"7a", "missing channel id header"},
      {" 7", "missing channel id header"},
      {"4294967296", "missing channel id header"},
      {"7\x01", "missing channel id header"},
      {"8", "data not found"},
      {"+4294967295", "data not found"},
      {"007", "<ok>"},  // stored data is returned once, then gone
      {"7", "data not found"},
  };
  for (const Case& c : cases) {
    InvokeRequest r = request_for(std::string(kChannelFetchKey), testing::service_origin());
    if (c.header) r.headers.append(std::string(kChannelIdHeader), *c.header);
    const DispatchOutcome outcome = dispatch(r, setup.webview, state);
    EXPECT_EQ(answer(outcome), c.answer) << c.header.value_or("<none>");
    if (c.answer == "<ok>") {
      EXPECT_EQ(std::get<std::vector<std::uint8_t>>(std::get<InvokeReply>(outcome).body),
                (std::vector<std::uint8_t>{1, 2, 3}));
    }
  }
}

TEST(Dispatch, WrongInvokeKeyGetsNoReplyAndOneLineNamingNeitherKey) {
  const BridgeSetup setup;
  const std::string wrong = "WRONGKEYwrongkey1234";
  for (const std::string& presented :
       {wrong, std::string(), std::string(kKey) + "x", std::string(kKey.substr(0, 19))}) {
    ::testing::internal::CaptureStderr();
    const DispatchOutcome outcome = dispatch(request_for("greet", testing::kLocalOrigin, presented),
                                             setup.webview, setup.state());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<NoReply>(outcome));
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // exactly one line
    EXPECT_EQ(err.find(kKey), std::string::npos);
    if (!presented.empty()) {
      EXPECT_EQ(err.find(presented), std::string::npos);
    }
    EXPECT_NE(err.find("invoke key"), std::string::npos);
  }
  // The key is checked before the gate: even the channel-fetch command goes unanswered.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(std::holds_alternative<NoReply>(
      dispatch(request_for(std::string(kChannelFetchKey), testing::service_origin(), wrong),
               setup.webview, setup.state())));
  ::testing::internal::GetCapturedStderr();
}

TEST(Dispatch, GrantedGroupCommandReachesItsPlugin) {
  // A set that grants one command to the main window, and a plugin that answers it.
  PermissionSet permissions;
  permissions.allowed["plugin:window|title"] = {
      Grant{LocalContext{}, {*Glob::compile("main")}, {}}};
  PluginRegistry plugins;
  Plugin window;
  window.name = "window";
  window.handle_command = [](const PluginCall& call) -> std::optional<InvokeReply> {
    if (call.command != "title") return std::nullopt;
    return InvokeReply::success(nlohmann::json("Duvrel @ " + call.webview.window_label));
  };
  plugins.register_plugin(std::move(window));
  const BridgeState state{kKey, permissions, plugins};
  const WebViewContext webview = testing::main_webview();

  const DispatchOutcome ok =
      dispatch(request_for("plugin:window|title", testing::kLocalOrigin), webview, state);
  ASSERT_TRUE(std::holds_alternative<InvokeReply>(ok));
  EXPECT_TRUE(std::get<InvokeReply>(ok).ok);
  EXPECT_EQ(std::get<nlohmann::json>(std::get<InvokeReply>(ok).body), "Duvrel @ main");
  // Remote: no grant.
  EXPECT_EQ(answer(dispatch(request_for("plugin:window|title", testing::service_origin()), webview,
                            state)),
            not_allowed("plugin:window|title"));
  // Another window: no grant.
  WebViewContext other = webview;
  other.window_label = "other";
  other.webview_label = "other";
  EXPECT_EQ(
      answer(dispatch(request_for("plugin:window|title", testing::kLocalOrigin), other, state)),
      not_allowed("plugin:window|title"));
  // Granted, but the plugin does not take it: not found.
  permissions.allowed["plugin:window|nothing"] = permissions.allowed["plugin:window|title"];
  EXPECT_EQ(
      answer(dispatch(request_for("plugin:window|nothing", testing::kLocalOrigin), webview, state)),
      not_found("plugin:window|nothing"));
  // With an application manifest, local application commands are checked too.
  permissions.has_application_manifest = true;
  EXPECT_EQ(answer(dispatch(request_for("greet", testing::kLocalOrigin), webview, state)),
            not_allowed("greet"));
}

TEST(InvokeKeyCheck, Comparison) {
  EXPECT_TRUE(invoke_key_matches(kKey, kKey));
  EXPECT_FALSE(invoke_key_matches("", kKey));
  EXPECT_FALSE(invoke_key_matches(std::string(kKey) + "!", kKey));
  EXPECT_FALSE(invoke_key_matches(kKey.substr(1), kKey));
  std::string last_differs(kKey);
  last_differs.back() ^= 1;
  EXPECT_FALSE(invoke_key_matches(last_differs, kKey));
  // A key that is the real one repeated is still wrong.
  EXPECT_FALSE(invoke_key_matches(std::string(kKey) + std::string(kKey), kKey));
  EXPECT_TRUE(invoke_key_matches("", ""));
  EXPECT_FALSE(invoke_key_matches("x", ""));
}

}  // namespace
}  // namespace duvrel::bridge
