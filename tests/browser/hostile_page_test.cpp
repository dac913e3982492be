// The invoke key against hostile pages: pages that hook everything a page can hook (prototype
// methods, iterators, instanceof, conversions, getters and setters on the shared prototypes,
// global constructors, JSON, Reflect, Function.prototype, the engine's message entry, events,
// timings and reports) before and after they call the bridge, on the request endpoint and on the
// message channel, in the top document, in a cross-site frame and under a service worker. The
// test knows the key; nothing any hook was handed may contain it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "bridge/json_reader.h"
#include "bridge/page_names.h"
#include "hostile_support.h"
#include "net/ascii.h"

namespace duvrel::browsertest {
namespace {

std::string q(std::string_view s) { return Json(std::string(s)).dump(); }

const std::string kInternals = "window[" + q(bridge::kInternalsObject) + "]";
constexpr char kDrag[] = "plugin:window|start_dragging";
const std::string kRefused = std::string("Command ") + kDrag + " not allowed by ACL";
// A command whose reply this suite garbles: it says JSON and is not.
constexpr char kUnreadablePath[] = "/plugin%3Atest%7Cunreadable";

// encodeURIComponent's form of a text: the key as it would appear in an address.
std::string uri_encoded(std::string_view s) {
  static const std::string kept = "-_.!~*'()";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Documents whose address holds "noengine" start without the engine's message entry, as a
// document of an engine that offers none at creation would: this runs after the host's entry and
// before the bridge's scripts.
constexpr char kNoEngineEntry[] =
    "if (location.search.includes('noengine')) Object.defineProperty(window, 'chrome', "
    "{value: {}, writable: true, configurable: true});";

class HostileBridge final : public WrappedBridge {
 public:
  using WrappedBridge::WrappedBridge;

  std::vector<std::string> page_scripts() const override {
    std::vector<std::string> scripts{kNoEngineEntry};
    for (std::string& s : recording().page_scripts()) scripts.push_back(std::move(s));
    return scripts;
  }
  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override {
    if (request.method == "POST" && request.url.ends_with(kUnreadablePath)) {
      net::Response garbled;
      garbled.headers.append("Content-Type", "application/json");
      garbled.headers.append(std::string(bridge::kReplyStatusHeader), "ok");
      garbled.headers.append("Access-Control-Allow-Origin", "*");
      garbled.headers.append("Access-Control-Expose-Headers",
                             std::string(bridge::kReplyStatusHeader));
      const std::string body = "{not json";
      garbled.body.assign(body.begin(), body.end());
      responder(std::move(garbled));
      return shell::RequestHandling::answered;
    }
    return WrappedBridge::handle_request(std::move(request), std::move(responder));
  }
};

class HostilePage : public BrowserSuite {
 public:
  static void SetUpTestSuite() {
    start_suite([](const LoopbackServer& server) {
      return std::make_unique<HostileBridge>(server.url("127.0.0.1", "/home"));
    });
  }

 protected:
  void SetUp() override {
    BrowserSuite::SetUp();
    server().serve("/hostile.js",
                   LoopbackServer::Page{"text/javascript", hostile_file("hostile_page.js"), {}});
    server().serve("/sw/worker.js",
                   LoopbackServer::Page{"text/javascript", hostile_file("worker.js"), {}});
    const std::string hostile =
        "<!doctype html><script src=\"/hostile.js\"></script><script>hostile.install(" +
        extra_names() + ")</script><p>hostile</p>";
    const std::vector<std::pair<std::string, std::string>> csp = {
        {"Content-Security-Policy", "connect-src 'self'"}};
    for (const char* path : {"/hostile/page", "/hostile/frame-plain", "/sw/page"}) {
      server().serve_html(path, hostile);
    }
    for (const char* path : {"/hostile/page-csp", "/hostile/frame-csp"}) {
      server().serve(path, LoopbackServer::Page{"text/html; charset=utf-8", hostile, csp});
    }
    server().serve_html("/hostile/top-plain", hostile + "<iframe src=\"" +
                                                  cross("/hostile/frame-plain") + "\"></iframe>");
    server().serve_html("/hostile/top-csp",
                        hostile + "<iframe src=\"" + cross("/hostile/frame-csp") + "\"></iframe>");
    server().serve_html("/plain", "<!doctype html><p>plain</p>");
    server().serve("/plain-csp", LoopbackServer::Page{"text/html; charset=utf-8",
                                                      "<!doctype html><p>plain</p>", csp});
    server().serve_html("/plain-top",
                        "<!doctype html><iframe src=\"" + cross("/plain") + "\"></iframe>");
    server().serve_html("/sw/register", "<!doctype html><p>register</p>");
  }
  void TearDown() override {
    BrowserSuite::TearDown();
    recording().forget();
  }

  static RecordingBridge& recording() { return bridge_as<HostileBridge>().recording(); }
  static const std::string& key() { return recording().process().invoke_key; }
  static std::string service(std::string_view path) { return server().url("127.0.0.1", path); }
  static std::string cross(std::string_view path) { return server().url("localhost", path); }

  // Names the hooks also watch on Object.prototype: the bridge's own header and field names.
  static std::string extra_names() {
    return Json::array({std::string(bridge::kInvokeKeyHeader),
                        net::ascii_lowered(bridge::kInvokeKeyHeader),
                        std::string(bridge::kCallbackHeader), std::string(bridge::kErrorHeader),
                        std::string(bridge::kInvokeKeyField), std::string(bridge::kToBridgeMethod)})
        .dump();
  }

  // Two batches of calls in one document, the hooks installed again (over the first ones, and
  // replacing the globals) between them. Every outcome as "status: value".
  Result<Json> call_twice(std::optional<std::string_view> frame) {
    const std::string batch =
        "() => { const I = " + kInternals + "; const cmd = " + q(kDrag) +
        ";"
        " const bytes = new Uint8Array([1, 2, 3]);"
        " return Promise.allSettled(["
        "  I.invoke(cmd),"
        "  I.invoke(cmd, {m: new Map([['k', 1]]), u: bytes, b: bytes.buffer,"
        "    c: {[" +
        q(bridge::kToBridgeMethod) +
        "]() { return 'c'; }}},"
        "    {headers: {'X-Page': 'p', [" +
        q(net::ascii_lowered(bridge::kInvokeKeyHeader)) +
        "]: 'page',"
        "     'content-type': 'text/page'}}),"
        "  I.invoke(cmd, bytes, {headers: new Headers({'x-page': 'h'})}),"
        "  I.invoke(cmd, [1, 2], {headers: [['x-page', 'pairs']]}),"
        "  I.invoke(cmd, new Proxy({a: 1}, {}), new Proxy({headers: {'x-page': 'proxy'}}, {})),"
        "  I.invoke(cmd, {toJSON() { return {j: 1}; }}),"
        " ]); }";
    return tab().evaluate(
        "(async () => { const batch = " + batch +
            ";"
            " const first = await batch(); hostile.install(" +
            extra_names() +
            ");"
            " const second = await batch(); const out = [];"
            " for (const r of first.concat(second)) {"
            "  const v = r.status === 'fulfilled' ? r.value : r.reason;"
            // Reading a stack hands the page's stack hook the frames it holds.
            "  if (v && typeof v === 'object') void v.stack;"
            "  out.push(r.status + ': ' + (v && typeof v === 'object' ? v.message : v)); }"
            " return out; })()",
        frame);
  }

  // Whether any text a hook saw holds the key, as it is or as it would be in an address.
  static std::vector<std::string> sightings_of_key(const Json& report) {
    std::vector<std::string> found;
    for (const Json& seen : report["seen"]) {
      const std::string& text = seen.get_ref<const std::string&>();
      if (text.find(key()) != std::string::npos ||
          text.find(uri_encoded(key())) != std::string::npos) {
        found.push_back(text.substr(0, 200));
      }
    }
    return found;
  }
  static bool saw(const Json& report, std::string_view label, std::string_view text) {
    const std::string prefix = std::string(label) + ": ";
    for (const Json& seen : report["seen"]) {
      const std::string& s = seen.get_ref<const std::string&>();
      if (s.starts_with(prefix) && s.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static int hits(const Json& report, std::string_view label) {
    const Json& h = report["hits"];
    return h.contains(std::string(label)) ? h[std::string(label)].get<int>() : 0;
  }

  std::vector<RecordingBridge::Record> bridge_posts() const {
    std::vector<RecordingBridge::Record> out;
    for (auto& r : recording().posts()) {
      if (!r.request.url.ends_with("/control")) out.push_back(std::move(r));
    }
    return out;
  }
};

const std::vector<std::string> kRequestInitNames = {
    "method",    "body",     "headers",  "mode",           "credentials",
    "cache",     "redirect", "referrer", "referrerPolicy", "integrity",
    "keepalive", "signal",   "priority", "window",         "duplex"};

TEST_F(HostilePage, NoHookSeesTheKeyOnEitherTransportInTheTopDocumentOrACrossSiteFrame) {
  struct Case {
    std::string name;
    std::string page;
    std::optional<std::string> frame;
    bool channel;
  };
  const std::vector<Case> cases = {
      {"top document, endpoint", service("/hostile/page"), std::nullopt, false},
      {"top document, message channel", service("/hostile/page-csp"), std::nullopt, true},
      {"cross-site frame, endpoint", service("/hostile/top-plain"), cross("/hostile/frame-plain"),
       false},
      {"cross-site frame, message channel", service("/hostile/top-csp"),
       cross("/hostile/frame-csp"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_OK(tab().navigate(c.page));
    std::optional<std::string_view> frame;
    if (c.frame) {
      ASSERT_OK(tab().wait_for_frame(*c.frame));
      frame = *c.frame;
    }
    recording().forget();
    const std::size_t console_before = tab().console_lines().size();

    auto outcomes = call_twice(frame);
    ASSERT_OK(outcomes);
    auto report = tab().evaluate("hostile.report()", frame);
    ASSERT_OK(report);
    EXPECT_EQ(sightings_of_key(*report), std::vector<std::string>());
    EXPECT_EQ(outcomes->size(), 12u) << outcomes->dump();
    for (const Json& o : *outcomes) EXPECT_EQ(o, "rejected: " + kRefused);

    // The calls went out with the key, over the transport the case forces.
    const auto posts = bridge_posts();
    const auto messages = recording().messages();
    if (c.channel) {
      EXPECT_TRUE(posts.empty());
      EXPECT_EQ(messages.size(), 12u);
      for (const auto& m : messages) {
        auto message = bridge::read_json(m.text);
        ASSERT_TRUE(message.ok()) << m.text;
        EXPECT_EQ((*message)[std::string(bridge::kInvokeKeyField)], key());
      }
      // Six calls failed over together; the document warned once.
      std::size_t warnings = 0;
      const auto lines = tab().console_lines();
      for (std::size_t i = console_before; i < lines.size(); ++i) {
        if (lines[i].find("bridge: the request endpoint failed") != std::string::npos) ++warnings;
      }
      EXPECT_EQ(warnings, 1u);
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(posts.size(), 12u);
      for (const auto& p : posts) {
        // The page's own header of the key's name is left out, not joined to the key.
        EXPECT_EQ(p.request.headers.get(bridge::kInvokeKeyHeader), key());
        const auto type = p.request.headers.get("Content-Type");
        EXPECT_TRUE(type == "application/json" || type == "application/octet-stream") << *type;
      }
      EXPECT_EQ(std::count_if(posts.begin(), posts.end(),
                              [](const auto& p) { return p.request.headers.get("X-Page") == "p"; }),
                2);
    }

    // The hooks were in place: the sender's encoder went past the page's instanceof hook.
    EXPECT_GT(hits(*report, "hasInstance Map"), 0);
    // The request options have no prototype: no getter of the page's was asked for a member.
    for (const std::string& name : kRequestInitNames) {
      EXPECT_EQ(hits(*report, "Object.prototype." + name + " get"), 0) << name;
    }

    // The same hooks do catch a secret handed along the paths a careless sender would take.
    const std::string canary = random_text();
    ASSERT_OK(tab().evaluate("hostile.control(" + q(canary) + ")", frame));
    auto control = tab().evaluate("hostile.report()", frame);
    ASSERT_OK(control);
    EXPECT_TRUE(saw(*control, "Headers.prototype.Symbol(Symbol.iterator)", canary));
    EXPECT_TRUE(saw(*control, "hasInstance Map", canary));
    EXPECT_TRUE(saw(*control, "page chrome.webview.postMessage", canary));
    EXPECT_GT(hits(*control, "Object.prototype.mode get"), 0);
    EXPECT_EQ(sightings_of_key(*control), std::vector<std::string>());
  }
}

TEST_F(HostilePage, AServiceWorkerThatControlsThePageSeesNoBridgeRequest) {
  // Registered from a page of its scope; the next document there is controlled from its start.
  ASSERT_OK(tab().navigate(service("/sw/register")));
  ASSERT_OK(
      tab().evaluate("navigator.serviceWorker.register('/sw/worker.js', {scope: '/sw/'})"
                     ".then(() => navigator.serviceWorker.ready).then(() => true)"));
  ASSERT_OK(tab().navigate(service("/sw/page")));
  recording().forget();

  // The page denies having a worker (its controller getter says null) before and after it calls.
  auto outcomes = call_twice(std::nullopt);
  ASSERT_OK(outcomes);
  EXPECT_EQ(outcomes->size(), 12u);
  for (const Json& o : *outcomes) EXPECT_EQ(o, "rejected: " + kRefused);
  EXPECT_TRUE(bridge_posts().empty());
  EXPECT_EQ(recording().messages().size(), 12u);

  // The worker sees the page's own requests, headers and all, so its silence about the bridge
  // means something.
  const std::string canary = random_text();
  auto seen = tab().evaluate("fetch('/sw/probe', {headers: {'x-probe': " + q(canary) +
                             "}}).then(() => fetch('/sw/seen')).then(r => r.json())");
  ASSERT_OK(seen);
  bool probe = false;
  for (const Json& request : *seen) {
    const std::string& text = request.get_ref<const std::string&>();
    probe = probe || text.find("x-probe: " + canary) != std::string::npos;
    EXPECT_EQ(text.find("ipc.localhost"), std::string::npos) << text;
    EXPECT_EQ(text.find(key()), std::string::npos) << text;
  }
  EXPECT_TRUE(probe) << seen->dump();

  auto report = tab().evaluate("hostile.report()");
  ASSERT_OK(report);
  EXPECT_EQ(sightings_of_key(*report), std::vector<std::string>());
  // The bridge asked with its own getters: the page's, which denies the worker, was never called,
  // and the page does deny it.
  EXPECT_EQ(hits(*report, "controller get"), 0);
  EXPECT_EQ(*tab().evaluate("navigator.serviceWorker.controller"), Json());
}

TEST_F(HostilePage,
       WithoutTheEngineEntryAtCreationTheChannelIsClosedAndThePagesEntryIsNeverCalled) {
  const std::string closed = "bridge: the message channel is not available in this document";
  // The endpoint still works in such a document.
  ASSERT_OK(tab().navigate(service("/hostile/page?noengine")));
  EXPECT_EQ(*tab().evaluate(kInternals + ".invoke(" + q(kDrag) + ").catch(e => e)"), kRefused);

  // With the endpoint blocked, every call rejects, and the entry the page put in the engine's
  // place is never handed a message.
  ASSERT_OK(tab().navigate(service("/hostile/page-csp?noengine")));
  recording().forget();
  auto outcomes = call_twice(std::nullopt);
  ASSERT_OK(outcomes);
  ASSERT_EQ(outcomes->size(), 12u);
  for (const Json& o : *outcomes) EXPECT_EQ(o, "rejected: " + closed);
  EXPECT_EQ(*tab().evaluate("(() => { try { window.ipc.postMessage('{}'); return 'sent'; }"
                            " catch (e) { return e.message; } })()"),
            closed);
  EXPECT_EQ(*tab().evaluate(kInternals + ".callbacks.size"), 0);
  EXPECT_TRUE(recording().messages().empty());
  auto report = tab().evaluate("hostile.report()");
  ASSERT_OK(report);
  EXPECT_EQ(hits(*report, "page chrome.webview.postMessage"), 0);
  EXPECT_EQ(sightings_of_key(*report), std::vector<std::string>());
}

TEST_F(HostilePage, ACallWhoseReplyCannotBeReadOrResentRejects) {
  ASSERT_OK(tab().navigate(service("/plain")));
  // A reply that says JSON and is not.
  EXPECT_EQ(*tab().evaluate(kInternals + ".invoke('plugin:test|unreadable')"
                                         ".then(v => 'resolved', e => e.name)"),
            "SyntaxError");
  EXPECT_EQ(*tab().evaluate(kInternals + ".callbacks.size"), 0);

  // A payload that encodes for the endpoint but throws when the call is sent again over the
  // message channel.
  ASSERT_OK(tab().navigate(service("/plain-csp")));
  EXPECT_EQ(*tab().evaluate("(() => { let n = 0; return " + kInternals + ".invoke(" + q(kDrag) +
                            ", {toJSON() { if (++n > 1) throw 'second encoding'; return {}; }})"
                            ".then(v => 'resolved', e => e); })()"),
            "second encoding");
  EXPECT_EQ(*tab().evaluate(kInternals + ".callbacks.size"), 0);
  // The next call in that document goes straight to the message channel and is answered.
  EXPECT_EQ(*tab().evaluate(kInternals + ".invoke(" + q(kDrag) + ").catch(e => e)"), kRefused);
}

TEST_F(HostilePage, NoBridgeFunctionTextHoldsTheKey) {
  // Every function reachable from the bridge's globals, a pending call's callbacks included.
  const std::string collect =
      "(() => { const found = new Set(); const visit = (v, depth) => {"
      " if (v === null || (typeof v !== 'object' && typeof v !== 'function') || depth > 6) return;"
      " if (typeof v === 'function') found.add(v);"
      " for (const k of Reflect.ownKeys(v)) { const d = Object.getOwnPropertyDescriptor(v, k);"
      "  if (d && 'value' in d) visit(d.value, depth + 1); }"
      " if (v instanceof Map) for (const x of v.values()) visit(x, depth + 1); };"
      " const I = " +
      kInternals + "; I.invoke(" + q(kDrag) +
      ").catch(() => {});"
      " for (const name of [" +
      q(bridge::kInternalsObject) + ", 'ipc', " + q(bridge::kEventPluginInternals) +
      ", '__internal_unstable_listeners_function_id__']) visit(window[name], 0);"
      " return [...found].map(f => Function.prototype.toString.call(f)); })()";
  ASSERT_OK(tab().navigate(service("/plain-top")));
  const std::string frame = cross("/plain");
  ASSERT_OK(tab().wait_for_frame(frame));
  for (std::optional<std::string_view> where :
       {std::optional<std::string_view>(), std::optional<std::string_view>(frame)}) {
    auto texts = tab().evaluate(collect, where);
    ASSERT_OK(texts);
    // internals' operations, ipc, the path and event functions, two pending callbacks...
    EXPECT_GE(texts->size(), 12u);
    for (const Json& t : *texts) EXPECT_EQ(t.get<std::string>().find(key()), std::string::npos);
  }
}

}  // namespace
}  // namespace duvrel::browsertest
