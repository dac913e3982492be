// The page bridge in real Chromium: the globals every document gets, how they resist a page,
// the two transports and their fallback, the invoke key, and the local origin seen from the
// service's pages.
#include <algorithm>
#include <string>
#include <vector>

#include "bridge/json_reader.h"
#include "bridge/page_names.h"
#include "real_bridge_suite.h"

namespace duvrel::browsertest {
namespace {

const std::string kInternals = "window[" + Json(std::string(bridge::kInternalsObject)).dump() + "]";
constexpr char kDrag[] = "plugin:window|start_dragging";

std::string q(std::string_view s) { return Json(std::string(s)).dump(); }

std::string body_text(const net::Request& r) { return std::string(r.body.begin(), r.body.end()); }

class PageBridge : public RealBridgeSuite {
 protected:
  void SetUp() override {
    RealBridgeSuite::SetUp();
    server().serve_html("/home", "<!doctype html><title>service</title><p>service</p>");
  }
  // invoke() in the page; the resolved value, or the rejection's value, as JSON.
  Result<Json> invoke(const std::string& cmd, const std::string& payload = "undefined",
                      const std::string& options = "undefined",
                      std::optional<std::string_view> frame = std::nullopt) {
    return tab().evaluate(kInternals + ".invoke(" + q(cmd) + ", " + payload + ", " + options +
                              ").then(v => ({resolved: v}), e => ({rejected: e}))",
                          frame);
  }
  static Json rejected(std::string text) { return Json{{"rejected", std::move(text)}}; }
  static std::string acl(std::string_view cmd) {
    return "Command " + std::string(cmd) + " not allowed by ACL";
  }
};

TEST_F(PageBridge, ServicePageAndLocalOriginSeeTheSameGlobals) {
  const std::string probe =
      "(() => { const i = " + kInternals +
      "; return {"
      "marker: window[" +
      q(bridge::kMarkerName) +
      "],"
      "window: i.metadata.currentWindow.label, webview: i.metadata.currentWebview.label,"
      "sep: i.plugins.path.sep, delimiter: i.plugins.path.delimiter,"
      "pattern: i[" +
      q(bridge::kPatternProperty) +
      "].pattern,"
      "ipc: typeof window.ipc.postMessage, invoke: typeof i.invoke,"
      "events: typeof window.__internal_unstable_listeners_function_id__,"
      "unlisten: typeof window[" +
      q(bridge::kEventPluginInternals) +
      "].unregisterListener,"
      "file: i.convertFileSrc('C:\\\\a b.txt'), ipcUrl: i.convertFileSrc('x|y', 'ipc'),"
      "}; })()";
  const Json expected = {{"marker", true},
                         {"window", "main"},
                         {"webview", "main"},
                         {"sep", "\\"},
                         {"delimiter", ";"},
                         {"pattern", "brownfield"},
                         {"ipc", "function"},
                         {"invoke", "function"},
                         {"events", "function"},
                         {"unlisten", "function"},
                         {"file", "http://asset.localhost/C%3A%5Ca%20b.txt"},
                         {"ipcUrl", "http://ipc.localhost/x%7Cy"}};
  for (const std::string& url : {service_url("/home"), std::string("http://duvrel.localhost/")}) {
    SCOPED_TRACE(url);
    ASSERT_OK(tab().navigate(url));
    auto seen = tab().evaluate(probe);
    ASSERT_OK(seen);
    EXPECT_EQ(*seen, expected);
  }
  // The local origin served the offline page itself.
  EXPECT_EQ(*tab().evaluate("document.querySelector('a').href"),
            "https://app.duvrelstudy.com/home");
}

TEST_F(PageBridge, EveryNameIsValueOnlyAndTheKeyStaysInItsClosure) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  const std::string probe =
      "(() => { const i = " + kInternals +
      "; const out = {};"
      "const look = (o, n, label) => { const d = Object.getOwnPropertyDescriptor(o, n);"
      "  out[label] = d ? ['value' in d, d.writable, d.enumerable, d.configurable] : null; };"
      "for (const n of [" +
      q(bridge::kMarkerName) + ", " + q(bridge::kInternalsObject) +
      ", 'ipc', '__internal_unstable_listeners_function_id__', " +
      q(bridge::kEventPluginInternals) +
      "]) look(window, n, 'window.' + n);"
      "for (const n of ['plugins', 'postMessage', 'metadata', " +
      q(bridge::kPatternProperty) +
      ", 'ipc', 'convertFileSrc', 'transformCallback', 'unregisterCallback', 'runCallback',"
      " 'callbacks', 'invoke']) look(i, n, 'internals.' + n);"
      "out.frozen = [Object.isFrozen(window.ipc), Object.isFrozen(i[" +
      q(bridge::kPatternProperty) +
      "]), Object.isFrozen(i.ipc)];"
      "out.enumerable = Object.keys(window).filter(k => /duvrel|^ipc$|listeners/i.test(k));"
      "out.internalsKeys = Object.keys(i);"
      "out.texts = [i.postMessage, i.invoke, i.ipc, window.ipc.postMessage, i.runCallback]"
      "  .map(f => String(f)).join('\\n');"
      "return out; })()";
  auto seen = tab().evaluate(probe);
  ASSERT_OK(seen);
  const Json value_only = Json::array({true, false, false, false});
  std::size_t names = 0;
  for (const auto& [label, descriptor] : seen->items()) {
    if (label.starts_with("window.") || label.starts_with("internals.")) {
      ++names;
      EXPECT_EQ(descriptor, value_only) << label;
    }
  }
  EXPECT_EQ(names, 16u);
  EXPECT_EQ((*seen)["frozen"], Json::array({true, true, true}));
  EXPECT_EQ((*seen)["enumerable"], Json::array());
  EXPECT_EQ((*seen)["internalsKeys"], Json::array());
  // The key is in none of the functions a page can read.
  const std::string texts = (*seen)["texts"].get<std::string>();
  EXPECT_NE(texts.find("sendIpcMessage"), std::string::npos);
  EXPECT_EQ(texts.find(bridge().process().invoke_key), std::string::npos);
}

TEST_F(PageBridge, CallbacksEventDeliveryAndListenerRemoval) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  auto seen = tab().evaluate(
      "(() => { const i = " + kInternals +
      "; const got = [];"
      "const once = i.transformCallback(v => got.push(['once', v]), true);"
      "const kept = i.transformCallback(v => got.push(['kept', v]));"
      "i.runCallback(once, 1); i.runCallback(once, 2); i.runCallback(kept, 3); i.runCallback(kept, "
      "4);"
      "const afterRuns = [i.callbacks.has(once), i.callbacks.has(kept)];"
      "const handler = i.transformCallback(e => got.push(['event', e.event, e.id, e.payload]));"
      "window.__internal_unstable_listeners_object_id__ = {moved: {5: {handlerId: handler}}};"
      "window.__internal_unstable_listeners_function_id__({event: 'moved', payload: 'p'}, [4, 5]);"
      "window.__internal_unstable_listeners_function_id__({event: 'other', payload: 'q'}, [5]);"
      "window[" +
      q(bridge::kEventPluginInternals) +
      "].unregisterListener('moved', 4);"
      "const beforeRemoval = i.callbacks.has(handler);"
      "window[" +
      q(bridge::kEventPluginInternals) +
      "].unregisterListener('moved', 5);"
      "i.runCallback(424242, 'late');"
      "return {got, afterRuns, beforeRemoval, removed: !i.callbacks.has(handler)}; })()");
  ASSERT_OK(seen);
  EXPECT_EQ(*seen, (Json{{"got", Json::array({Json::array({"once", 1}), Json::array({"kept", 3}),
                                              Json::array({"kept", 4}),
                                              Json::array({"event", "moved", 5, "p"})})},
                         {"afterRuns", Json::array({false, true})},
                         {"beforeRemoval", true},
                         {"removed", true}}));
  // A reply for a callback that no longer exists only warns.
  EXPECT_TRUE(tab().wait_for_console("console.warn: bridge: no callback with id 424242"));
}

TEST_F(PageBridge, AssigningOrRedefiningInvokeLeavesTheFirstDefinition) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  auto seen = tab().evaluate(
      "(() => { const i = " + kInternals +
      "; const first = i.invoke; const r = {};"
      "i.invoke = () => 'mine'; r.assigned = i.invoke === first;"
      "try { (function () { 'use strict'; i.invoke = 1; })(); r.strict = 'no error'; }"
      "catch (e) { r.strict = e.constructor.name; }"
      "try { Object.defineProperty(i, 'invoke', {value: 2}); r.redefined = 'no error'; }"
      "catch (e) { r.redefined = e.constructor.name; }"
      "r.deleted = delete i.invoke;"
      "window.ipc = 5; r.ipc = typeof window.ipc.postMessage;"
      "try { Object.defineProperty(window, " +
      q(bridge::kInternalsObject) +
      ", {value: {}}); r.internals = 'no error'; }"
      "catch (e) { r.internals = e.constructor.name; }"
      "r.kept = i.invoke === first && " +
      kInternals +
      " === i;"
      "return r; })()");
  ASSERT_OK(seen);
  EXPECT_EQ(*seen, (Json{{"assigned", true},
                         {"strict", "TypeError"},
                         {"redefined", "TypeError"},
                         {"deleted", false},
                         {"ipc", "function"},
                         {"internals", "TypeError"},
                         {"kept", true}}));
  // And the bridge still works after all that.
  EXPECT_EQ(*invoke(kDrag), rejected(acl(kDrag)));
}

TEST_F(PageBridge, CallsTravelToTheEndpointAndAreRefusedOrNotFound) {
  struct Case {
    std::string page;
    std::string cmd;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {service_url("/home"), kDrag, acl(kDrag)},
      {service_url("/home"), "plugin:nosuchgroup|x", acl("plugin:nosuchgroup|x")},
      {service_url("/home"), "greet", acl("greet")},
      {"http://duvrel.localhost/", kDrag, acl(kDrag)},
      {"http://duvrel.localhost/", "greet", "Command greet not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + " " + c.cmd);
    ASSERT_OK(tab().navigate(c.page));
    bridge().forget();
    EXPECT_EQ(*invoke(c.cmd), rejected(c.expected));
    const auto posts = bridge().posts();
    ASSERT_EQ(posts.size(), 1u);
    const net::Request& r = posts[0].request;
    EXPECT_EQ(r.headers.get(bridge::kInvokeKeyHeader), bridge().process().invoke_key);
    EXPECT_EQ(r.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(body_text(r), "{}");
    ASSERT_TRUE(posts[0].response.has_value());
    EXPECT_EQ(posts[0].response->headers.get(bridge::kReplyStatusHeader), "error");
    EXPECT_TRUE(bridge().messages().empty());
    // Both callbacks are gone once the call has been answered.
    EXPECT_EQ(*tab().evaluate(kInternals + ".callbacks.size"), 0);
  }
}

TEST_F(PageBridge, PayloadsAreEncodedForTheEndpoint) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  struct Case {
    std::string payload;
    std::string type;
    std::vector<std::uint8_t> body;
  };
  auto text = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const std::vector<Case> cases = {
      {"undefined", "application/json", text("{}")},
      {"{a: 'é', n: null, list: [1, 'x']}", "application/json",
       text("{\"a\":\"\xC3\xA9\",\"n\":null,\"list\":[1,\"x\"]}")},
      {"{m: new Map([['k', new Map([['z', 1]])]]), u: new Uint8Array([1, 2]),"
       " b: new Uint8Array([3]).buffer, c: {" +
           q(bridge::kToBridgeMethod) + "() { return 'conv'; }}}",
       "application/json", text(R"({"m":{"k":{"z":1}},"u":[1,2],"b":[3],"c":"conv"})")},
      {"new Uint8Array([0, 255, 10])", "application/octet-stream", {0, 255, 10}},
      {"new Uint16Array([0x0201]).buffer", "application/octet-stream", {1, 2}},
      // An array of numbers is bytes, not its text "1,2,255".
      {"[1, 2, 255]", "application/octet-stream", {1, 2, 255}},
      {"[]", "application/octet-stream", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    bridge().forget();
    EXPECT_EQ(*invoke("plugin:app|version", c.payload, "{headers: {'X-Page-Header': 'kept'}}"),
              rejected(acl("plugin:app|version")));
    const auto posts = bridge().posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].request.headers.get("Content-Type"), c.type);
    EXPECT_EQ(posts[0].request.body, c.body);
    EXPECT_EQ(posts[0].request.headers.get("X-Page-Header"), "kept");
  }
}

TEST_F(PageBridge, BlockedEndpointFallsBackToTheMessageChannelForTheRestOfTheDocument) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  host().fail_next_ipc_requests(1);
  EXPECT_EQ(*invoke(kDrag, "{x: 1}", "{headers: {'X-H': 'v'}}"), rejected(acl(kDrag)));
  EXPECT_TRUE(tab().wait_for_console("console.warn: bridge: the request endpoint failed"));
  EXPECT_EQ(*invoke("plugin:app|version"), rejected(acl("plugin:app|version")));
  EXPECT_TRUE(bridge().posts().empty());

  const auto messages = bridge().messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& m : messages) EXPECT_EQ(m.document_url, service_url("/home"));
  auto first = bridge::read_json(messages[0].text);
  ASSERT_TRUE(first.ok()) << messages[0].text;
  EXPECT_EQ((*first)["cmd"], kDrag);
  EXPECT_EQ((*first)["payload"], (Json{{"x", 1}}));
  EXPECT_EQ((*first)["options"],
            (Json{{"headers", {{"X-H", "v"}}}, {"customProtocolIpcBlocked", true}}));
  EXPECT_EQ((*first)[std::string(bridge::kInvokeKeyField)], bridge().process().invoke_key);
  EXPECT_TRUE((*first)["callback"].is_number_unsigned());
  auto second = bridge::read_json(messages[1].text);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ((*second)["options"], (Json{{"customProtocolIpcBlocked", true}}));

  // A new document starts with the endpoint again.
  ASSERT_OK(tab().navigate(service_url("/home")));
  EXPECT_EQ(*invoke(kDrag), rejected(acl(kDrag)));
  EXPECT_EQ(bridge().posts().size(), 1u);
  EXPECT_EQ(bridge().messages().size(), 2u);
}

TEST_F(PageBridge, AWrongInvokeKeyIsNeverAnsweredOnEitherTransport) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  const std::string key = bridge().process().invoke_key;
  // The same hand-made calls with the right key are answered, so silence means something.
  auto post_with = [&](const std::string& with_key) {
    return "window.outcome = 'pending';"
           "fetch('http://ipc.localhost/plugin%3Awindow%7Cstart_dragging', {method: 'POST', body: "
           "'{}',"
           " headers: {'Content-Type': 'application/json', " +
           q(bridge::kCallbackHeader) + ": '1', " + q(bridge::kErrorHeader) + ": '2', " +
           q(bridge::kInvokeKeyHeader) + ": " + q(with_key) +
           "}})"
           ".then(r => r.text()).then(t => { window.outcome = t; }, () => { window.outcome = "
           "'failed'; });"
           "undefined;";
  };
  auto message_with = [&](const std::string& with_key) {
    return "(() => { const i = " + kInternals +
           "; window.reply = 'pending';"
           "const ok = i.transformCallback(v => { window.reply = 'ok'; }, true);"
           "const err = i.transformCallback(v => { window.reply = v; }, true);"
           "window.ipc.postMessage(JSON.stringify({cmd: " +
           q(kDrag) +
           ", callback: ok, error: err,"
           " payload: {}, " +
           q(bridge::kInvokeKeyField) + ": " + q(with_key) + "})); })()";
  };

  ASSERT_OK(tab().evaluate(post_with(key)));
  ASSERT_OK(wait_for_truthy(tab(), "window.outcome !== 'pending'"));
  EXPECT_EQ(*tab().evaluate("window.outcome"), Json(acl(kDrag)).dump());
  ASSERT_OK(tab().evaluate(message_with(key)));
  ASSERT_OK(wait_for_truthy(tab(), "window.reply !== 'pending'"));
  EXPECT_EQ(*tab().evaluate("window.reply"), acl(kDrag));

  bridge().forget();
  ASSERT_OK(tab().evaluate(post_with("0000000000wrong00000")));
  ASSERT_OK(tab().evaluate(message_with("0000000000wrong00000")));
  ASSERT_TRUE(wait_until([] { return !bridge().posts().empty() && !bridge().messages().empty(); }));
  EXPECT_EQ(bridge().posts()[0].handling, shell::RequestHandling::no_answer);
  EXPECT_EQ(bridge().messages()[0].reply, std::nullopt);
  settle(1500ms);
  EXPECT_EQ(*tab().evaluate("[window.outcome, window.reply]"), Json::array({"pending", "pending"}));
  EXPECT_FALSE(bridge().posts()[0].response.has_value());
}

TEST_F(PageBridge, AMalformedMessageIsReportedOnThePageConsole) {
  ASSERT_OK(tab().navigate(service_url("/home")));
  const std::string parser_message = bridge::read_json("{not json").error().message;
  ASSERT_OK(tab().evaluate("window.ipc.postMessage('{not json')"));
  EXPECT_TRUE(tab().wait_for_console("console.error: " + parser_message));
  // A well-formed JSON text that is not a call is reported the same way.
  ASSERT_OK(tab().evaluate("window.ipc.postMessage('[1]')"));
  EXPECT_TRUE(tab().wait_for_console("console.error: invalid message"));
}

TEST_F(PageBridge, EveryFrameHasItsOwnBridge) {
  const std::string cross = server().url("localhost", "/frame");
  server().serve_html("/frame", "<!doctype html><p>frame</p>");
  server().serve_html("/top", "<!doctype html><iframe src=\"/frame\"></iframe><iframe src=\"" +
                                  cross + "\"></iframe>");
  ASSERT_OK(tab().navigate(service_url("/top")));
  ASSERT_OK(tab().wait_for_frame(cross));
  auto same = wait_for_truthy(
      tab(),
      "frames[0].document.readyState === 'complete' && (() => { const f = frames[0];"
      " const mine = f[" +
          q(bridge::kInternalsObject) +
          "];"
          " return {own: !!mine && mine !== " +
          kInternals +
          ","
          " ownInvoke: mine.invoke !== " +
          kInternals +
          ".invoke,"
          " label: mine.metadata.currentWindow.label, marker: f[" +
          q(bridge::kMarkerName) + "]}; })()");
  ASSERT_OK(same);
  EXPECT_EQ(*same, (Json{{"own", true}, {"ownInvoke", true}, {"label", "main"}, {"marker", true}}));

  // The cross-site frame runs its own copy and calls as its own origin.
  auto inner = tab().evaluate(
      "[window[" + q(bridge::kMarkerName) + "], " + kInternals + ".metadata.currentWebview.label]",
      cross);
  ASSERT_OK(inner);
  EXPECT_EQ(*inner, Json::array({true, "main"}));
  bridge().forget();
  EXPECT_EQ(*invoke(kDrag, "undefined", "undefined", cross), rejected(acl(kDrag)));
  ASSERT_EQ(bridge().posts().size(), 1u);
  EXPECT_EQ(bridge().posts()[0].request.headers.get("Origin"), server().url("localhost", ""));
}

TEST_F(PageBridge, TheOfflinePageIsReadableFromTheServiceOriginOnly) {
  const std::string fetch_page =
      "fetch('http://duvrel.localhost/').then(r => r.text().then(t => [r.status, "
      "t.startsWith('<!doctype html>')]),"
      " e => String(e))";
  ASSERT_OK(tab().navigate(service_url("/home")));
  EXPECT_EQ(*tab().evaluate(fetch_page), Json::array({200, true}));
  auto local = [] {
    for (const auto& r : bridge().records()) {
      if (r.request.url.starts_with("http://duvrel.") && r.response) return r.response;
    }
    return std::optional<net::Response>();
  };
  ASSERT_TRUE(wait_until([&] { return local().has_value(); }));
  EXPECT_EQ(local()->headers.get("Access-Control-Allow-Origin"), service_origin());
  EXPECT_EQ(bridge().bridge().window_origin(), service_origin());

  // Another origin is not the window origin: the browser keeps the answer from it.
  server().serve_html("/other", "<!doctype html><p>other</p>");
  ASSERT_OK(tab().navigate(server().url("localhost", "/other")));
  EXPECT_EQ(*tab().evaluate(fetch_page), "TypeError: Failed to fetch");
}

}  // namespace
}  // namespace duvrel::browsertest
