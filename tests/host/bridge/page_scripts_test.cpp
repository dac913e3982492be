#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "bridge/page_names.h"
#include "bridge/page_script_templates.h"
#include "bridge/page_scripts.h"
#include "net/ascii.h"

namespace duvrel::bridge {
namespace {

using nlohmann::json;

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

bool has_placeholder(std::string_view text) {
  return text.find("__TEMPLATE_") != std::string_view::npos ||
         text.find("__RAW_") != std::string_view::npos;
}

TEST(FillTemplate, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<TemplateValue> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"json text is escaped", "x = __TEMPLATE_v__;", {{"v", "a\"b\\c\n"}}, R"(x = "a\"b\\c\n";)"},
      {"raw text is verbatim", "x = __RAW_v__;", {{"v", "a\"b\\c"}}, "x = a\"b\\c;"},
      {"every occurrence", "__TEMPLATE_v__+__TEMPLATE_v__+__RAW_v__", {{"v", "q"}}, R"("q"+"q"+q)"},
      {"object value",
       "p = __TEMPLATE_p__;",
       {{"p", json{{"pattern", "brownfield"}}}},
       R"(p = {"pattern":"brownfield"};)"},
      {"raw object is its JSON", "__RAW_p__", {{"p", json{{"a", 1}}}}, R"({"a":1})"},
      {"empty raw value", "[__RAW_v__]", {{"v", ""}}, "[]"},
      {"unknown placeholders stay",
       "__TEMPLATE_other__ __RAW_other__",
       {{"v", "q"}},
       "__TEMPLATE_other__ __RAW_other__"},
      {"a value fills what an earlier one inserted",
       "__RAW_part__",
       {{"part", "f(__TEMPLATE_name__)"}, {"name", "n"}},
       R"(f("n"))"},
      {"but not what a later one inserts",
       "__TEMPLATE_name__ __RAW_part__",
       {{"name", "n"}, {"part", "f(__TEMPLATE_name__)"}},
       R"("n" f(__TEMPLATE_name__))"},
      {"a value never fills itself", "__RAW_v__", {{"v", "<__RAW_v__>"}}, "<__RAW_v__>"},
      {"invalid UTF-8 becomes U+FFFD in JSON",
       "__TEMPLATE_v__",
       {{"v", "a\xff"}},
       "\"a\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fill_template(c.text, c.values), c.expected);
  }
}

TEST(FillTemplate, WrapScript) { EXPECT_EQ(wrap_script("a();"), "(function () { a(); })();"); }

// The key goes in last: a key that happened to read like a placeholder stays what it is, and
// nothing inserted earlier could take it apart.
TEST(InitScript, FilledInOrderWithTheKeyLast) {
  const std::string key = "__TEMPLATE_os_name__";
  const std::string script = make_init_script(key);
  EXPECT_EQ(count(script, "\"__TEMPLATE_os_name__\""), 1u);
  EXPECT_EQ(count(script, "\"windows\""), 1u);
  EXPECT_EQ(count(script, json(std::string(kChannelFetchKey)).dump()), 1u);

  const std::string plain = make_init_script("k3Y.a0b1c2d3e4f5g6h7");
  // Only the web view's scheme is left, before the key.
  EXPECT_EQ(count(plain, "__TEMPLATE_"), 1u);
  EXPECT_EQ(count(plain, "__RAW_"), 0u);
  EXPECT_LT(plain.find("const scheme = __TEMPLATE_protocol_scheme__;"), plain.find("k3Y.a0b1"));
  // The key appears once, as the value of a closure constant, and nowhere else.
  EXPECT_EQ(count(plain, "k3Y.a0b1c2d3e4f5g6h7"), 1u);
  EXPECT_NE(plain.find("const invokeKey = \"k3Y.a0b1c2d3e4f5g6h7\";"), std::string::npos);
  // The encoder is inside, with its own placeholder filled.
  EXPECT_NE(plain.find("function processIpcMessage(message)"), std::string::npos);
  EXPECT_NE(plain.find(json(std::string(kToBridgeMethod)).dump()), std::string::npos);
  // Exactly one closure: nothing but the internals' postMessage leaves it.
  EXPECT_TRUE(plain.starts_with("(function () {"));
  EXPECT_TRUE(plain.ends_with("})();"));
}

// The scheme is filled per web view into the process's script, and only where the template has
// it: a key that read like its placeholder would stay what it is.
TEST(InitScript, SchemeFollowsTheWebViewAndLeavesTheKeyAlone) {
  const PluginRegistry registry = make_builtin_plugins(make_plugin_page_scripts());
  const std::string key = "__TEMPLATE_protocol_scheme__";
  for (const bool https : {false, true}) {
    WebViewScriptSettings settings;
    settings.use_https_scheme = https;
    const std::string init = make_page_scripts(settings, make_init_script(key), registry)[2];
    EXPECT_NE(init.find(https ? R"(const scheme = "https";)" : R"(const scheme = "http";)"),
              std::string::npos);
    EXPECT_NE(init.find(R"(const invokeKey = "__TEMPLATE_protocol_scheme__";)"), std::string::npos);
  }
}

TEST(PageScripts, ListOrderAndWrapping) {
  const PluginPageScripts plugin_scripts = make_plugin_page_scripts();
  const PluginRegistry registry = make_builtin_plugins(plugin_scripts);
  WebViewScriptSettings settings;
  settings.window_label = "main";
  settings.webview_label = "inner";
  const std::string init = make_init_script("k3Y.a0b1c2d3e4f5g6h7");
  const std::vector<std::string> scripts = make_page_scripts(settings, init, registry);

  ASSERT_EQ(scripts.size(), 8u);
  EXPECT_EQ(scripts[0], make_message_shim());
  EXPECT_EQ(scripts[1], make_marker_script());
  std::string filled_init = init;
  filled_init.replace(init.find("__TEMPLATE_protocol_scheme__"),
                      std::string_view("__TEMPLATE_protocol_scheme__").size(), "\"http\"");
  EXPECT_EQ(scripts[2], filled_init);
  EXPECT_EQ(scripts[3], make_metadata_script("main", "inner"));
  EXPECT_EQ(scripts[4], make_bundle_script(settings));
  EXPECT_EQ(scripts[5], plugin_scripts.path);
  EXPECT_EQ(scripts[6], plugin_scripts.event);
  EXPECT_EQ(scripts[7], plugin_scripts.window);
  for (std::size_t i = 5; i < 8; ++i) {
    EXPECT_TRUE(scripts[i].starts_with("(function () { ")) << i;
    EXPECT_TRUE(scripts[i].ends_with(" })();")) << i;
  }
  for (const std::string& s : scripts) EXPECT_FALSE(has_placeholder(s)) << s;

  // What tells the scripts apart.
  EXPECT_NE(scripts[0].find("'ipc'"), std::string::npos);
  EXPECT_NE(scripts[1].find(json(std::string(kMarkerName)).dump()), std::string::npos);
  EXPECT_NE(scripts[3].find("label: \"inner\""), std::string::npos);
  EXPECT_NE(scripts[5].find(R"(sep: "\\", delimiter: ";")"), std::string::npos);
  EXPECT_NE(scripts[6].find(json(std::string(kEventPluginInternals)).dump()), std::string::npos);
  EXPECT_NE(scripts[7].find(json(std::string(kDragRegionAttribute)).dump()), std::string::npos);
}

TEST(PageScripts, BundleFollowsTheSettings) {
  WebViewScriptSettings settings;
  const std::string plain = make_bundle_script(settings);
  EXPECT_EQ(count(plain, "Object.freeze(Object.prototype)"), 0u);
  EXPECT_NE(plain.find(R"(deepFreeze({"pattern":"brownfield"}))"), std::string::npos);

  settings.freeze_prototype = true;
  const std::string strict = make_bundle_script(settings);
  EXPECT_EQ(count(strict, "Object.freeze(Object.prototype)"), 1u);
  // Prototype freezing comes first, before any part of the bundle runs.
  EXPECT_LT(strict.find("Object.freeze(Object.prototype)"), strict.find("deepFreeze"));
  EXPECT_FALSE(has_placeholder(strict));
}

// Every name carrying the product word comes from page_names.h through a placeholder, so the
// template texts never spell one out.
TEST(PageScripts, TemplatesSpellOutNoProductName) {
  const std::string_view all[] = {templates::message_shim,
                                  templates::marker,
                                  templates::init,
                                  templates::process_ipc_message,
                                  templates::metadata,
                                  templates::bundle,
                                  templates::freeze_prototype,
                                  templates::pattern,
                                  templates::router,
                                  templates::core,
                                  templates::event_delivery,
                                  templates::path_plugin,
                                  templates::event_plugin,
                                  templates::drag_regions};
  for (std::string_view text : all) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(net::ascii_lowered(text).find("duvrel"), std::string::npos) << text.substr(0, 80);
    // Comment lines are dropped when the templates are embedded.
    EXPECT_EQ(text.find("\n//"), std::string_view::npos) << text.substr(0, 80);
  }
}

// What every document of a web view receives must stay small: it is parsed and run before each
// page's own scripts.
TEST(PageScripts, FitTheirBudget) {
  const PluginRegistry registry = make_builtin_plugins(make_plugin_page_scripts());
  WebViewScriptSettings settings;
  settings.window_label = "main";
  settings.webview_label = "main";
  std::size_t total = 0;
  for (const std::string& s :
       make_page_scripts(settings, make_init_script("k3Y.a0b1c2d3e4f5g6h7"), registry)) {
    total += s.size();
  }
  // 11,997 bytes before the transport rule and the private handoff, plus 1.5 KiB for them.
  EXPECT_LE(total, 11997u + 1536u);
}

}  // namespace
}  // namespace duvrel::bridge
