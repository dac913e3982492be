#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/page_names.h"
#include "bridge/plugin_registry.h"
#include "bridge_fixture.h"

namespace duvrel::bridge {
namespace {

TEST(PluginRegistry, BuiltinPluginsInOrderWithTheirPageScripts) {
  const PluginRegistry registry = make_builtin_plugins({"P", "E", "W"});
  std::vector<std::string> names;
  std::vector<std::string> scripts;
  for (const Plugin& p : registry.plugins()) {
    names.push_back(p.name);
    scripts.push_back(p.page_script.value_or("-"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app",
                                             "resources", "image", "menu", "__DUVREL_CHANNEL__"}));
  EXPECT_EQ(scripts, (std::vector<std::string>{"P", "E", "W", "-", "-", "-", "-", "-", "-"}));
}

TEST(PluginRegistry, BuiltinHooksAndCommands) {
  PluginRegistry registry = make_builtin_plugins({});
  const WebViewContext webview = testing::main_webview();
  EXPECT_TRUE(registry.initialise({}));
  // Settings for a plugin that has no use for them do no harm.
  EXPECT_TRUE(registry.initialise({{"window", nlohmann::json{{"x", 1}}}}));
  for (const char* url : {"https://app.duvrelstudy.com/home", "http://duvrel.localhost/",
                          "about:blank", "javascript:alert(1)", "not a url"}) {
    EXPECT_TRUE(registry.may_navigate(webview, url)) << url;
  }
  registry.page_load(webview, {PageLoad::Phase::started, "https://x/"});
  registry.page_load(webview, {PageLoad::Phase::finished, "https://x/"});

  // The group plugins take no command; only the channel plugin answers `fetch`.
  InvokeRequest request;
  for (const char* group : {"path", "event", "window", "webview", "app", "resources", "image",
                            "menu", "tray", "nosuch"}) {
    EXPECT_FALSE(registry.invoke(group, "anything", request, webview)) << group;
  }
  std::optional<InvokeReply> fetch = registry.invoke(kChannelGroup, "fetch", request, webview);
  ASSERT_TRUE(fetch);
  EXPECT_EQ(std::get<nlohmann::json>(fetch->body), "missing channel id header");
  EXPECT_FALSE(registry.invoke(kChannelGroup, "other", request, webview));
}

TEST(PluginRegistry, InitialisationHooksInOrder) {
  std::vector<std::string> log;
  PluginRegistry registry;
  auto plugin = [&](std::string name, bool fails, bool refuses) {
    Plugin p;
    p.name = name;
    p.initialise = [&log, name, fails](const nlohmann::json* settings) -> Result<Unit> {
      log.push_back("init " + name + " " + (settings ? settings->dump() : "none"));
      if (fails) return make_error("bad settings");
      return Unit{};
    };
    p.allow_navigation = [&log, name, refuses](const WebViewContext&, std::string_view url) {
      log.push_back("nav " + name + " " + std::string(url));
      return !refuses;
    };
    p.on_page_load = [&log, name](const WebViewContext& w, const PageLoad& e) {
      log.push_back("load " + name + " " + w.webview_label + " " +
                    (e.phase == PageLoad::Phase::started ? "started" : "finished"));
    };
    return p;
  };
  registry.register_plugin(plugin("a", false, false));
  registry.register_plugin(plugin("b", false, true));
  registry.register_plugin(plugin("c", true, false));
  registry.register_plugin(plugin("d", false, false));

  Result<Unit> init = registry.initialise({{"b", nlohmann::json{{"k", 1}}}, {"zz", 2}});
  ASSERT_FALSE(init);
  EXPECT_EQ(init.error().message, "failed to initialise plugin `c`: bad settings");
  EXPECT_EQ(log, (std::vector<std::string>{"init a none", "init b {\"k\":1}", "init c none"}));

  log.clear();
  const WebViewContext webview = testing::main_webview();
  EXPECT_FALSE(registry.may_navigate(webview, "https://x/"));
  EXPECT_EQ(log, (std::vector<std::string>{"nav a https://x/", "nav b https://x/"}));
  log.clear();
  registry.page_load(webview, {PageLoad::Phase::finished, "https://x/"});
  EXPECT_EQ(log, (std::vector<std::string>{"load a main finished", "load b main finished",
                                           "load c main finished", "load d main finished"}));
}

}  // namespace
}  // namespace duvrel::bridge
