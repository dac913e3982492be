// The development host with a test bridge in real Chromium: document scripts, the message
// channel, request interception and the harness's own helpers.
#include <algorithm>
#include <thread>

#include "harness.h"

namespace duvrel::browsertest {
namespace {

// What a page's first script can see of the host and the bridge scripts.
constexpr char kTraceScript[] =
    "<script>window.seenByPage = {\n"
    "  order: (window.__duvrelTestOrder || []).join(','),\n"
    "  entryAtBridgeScript: window.__duvrelTestEntry,\n"
    "  postMessage: typeof (window.chrome && chrome.webview && chrome.webview.postMessage),\n"
    "  binding: typeof window.__duvrelEngineMessage,\n"
    "};</script>";

const Json kExpectedTrace = {
    {"order", "bridge-1,bridge-2"},
    {"entryAtBridgeScript", {{"postMessage", "function"}, {"binding", "undefined"}}},
    {"postMessage", "function"},
    {"binding", "undefined"}};

class DevhostBrowser : public BrowserSuite {
 protected:
  // Pumps the host until the bridge has seen `count` messages.
  bool wait_for_messages(std::size_t count) {
    return host().run_until([&] { return bridge().messages().size() >= count; }, kPatience);
  }
  bool wait_for_requests(std::size_t count) {
    return host().run_until([&] { return bridge().requests().size() >= count; }, kPatience);
  }
  // A loopback page with nothing in it, to run fetches from.
  void open_blank_page() {
    server().serve_html("/blank.html", "<!doctype html><title>blank</title>");
    ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/blank.html")));
  }
};

TEST_F(DevhostBrowser, DocumentScriptsRunBeforePageScriptsInTopDocumentAndCrossSiteFrame) {
  const std::string frame_url = server().url("localhost", "/frame.html");
  const std::string top_html = std::string("<!doctype html><head>") + kTraceScript +
                               "</head><body><iframe src=\"" + frame_url + "\"></iframe></body>";
  server().serve_html("/frame.html",
                      std::string("<!doctype html><head>") + kTraceScript + "</head>");
  server().serve_html("/top.html", top_html);
  bridge().serve_local("/top.html", top_html);

  // The top document from the network and from interception (the local origin's way).
  for (const std::string& top_url :
       {server().url("127.0.0.1", "/top.html"), std::string("http://duvrel.localhost/top.html")}) {
    SCOPED_TRACE(top_url);
    ASSERT_OK(tab().navigate(top_url));
    auto frame = tab().wait_for_frame(frame_url);
    ASSERT_OK(frame);
    // A frame of another site runs in a target of its own, attached below the tab.
    EXPECT_NE(frame->session, tab().session());

    auto top = tab().evaluate("window.seenByPage");
    ASSERT_OK(top);
    EXPECT_EQ(*top, kExpectedTrace);
    auto inner = wait_for_truthy(tab(), "window.seenByPage", frame_url);
    ASSERT_OK(inner);
    EXPECT_EQ(*inner, kExpectedTrace);
  }
}

TEST_F(DevhostBrowser, PostedMessagesReachBridgeWithDocumentUrlAndReplyRunsInThatDocument) {
  const std::string cross_url = server().url("localhost", "/frame.html?x=1");
  const std::string same_url = server().url("127.0.0.1", "/same.html");
  server().serve_html("/frame.html", "<!doctype html><p>cross</p>");
  server().serve_html("/same.html", "<!doctype html><p>same</p>");
  // The top document posts from its very first script, before anything else has run.
  server().serve_html("/top.html",
                      "<!doctype html><script>chrome.webview.postMessage('early')</script>"
                      "<iframe src=\"" +
                          cross_url + "\"></iframe><iframe src=\"/same.html\"></iframe>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/top.html")));
  ASSERT_TRUE(wait_for_messages(1));
  EXPECT_EQ(bridge().messages()[0].text, "early");
  EXPECT_EQ(bridge().messages()[0].document_url, server().url("127.0.0.1", "/top.html"));

  struct Case {
    std::string frame;  // empty: the top document
    std::string text;
    std::string expected_url;
  };
  const std::string top_url = server().url("127.0.0.1", "/top.html");
  const std::vector<Case> cases = {
      {cross_url, "from cross-site frame", cross_url},
      {same_url, "from same-site frame \xE2\x9C\x93", same_url},
      {"", "from top", top_url},
  };
  std::size_t count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string_view> where =
        c.frame.empty() ? std::nullopt : std::optional<std::string_view>(c.frame);
    ASSERT_OK(tab().evaluate("chrome.webview.postMessage(" + Json(c.text).dump() + ")", where));
    ASSERT_TRUE(wait_for_messages(++count));
    EXPECT_EQ(bridge().messages().back().text, c.text);
    EXPECT_EQ(bridge().messages().back().document_url, c.expected_url);
    auto reply = wait_for_truthy(tab(), "window.__duvrelTestReply", where);
    ASSERT_OK(reply);
    EXPECT_EQ(*reply, (Json{{"text", c.text}, {"url", c.expected_url}}));
  }
  // Each reply ran only where its message came from: the top saw its own.
  EXPECT_EQ(*tab().evaluate("window.__duvrelTestReply.text"), "from top");

  // A same-document navigation changes the URL that later messages carry.
  ASSERT_OK(tab().evaluate(
      "history.pushState({}, '', '/moved?y=2#here'); chrome.webview.postMessage('after move')"));
  ASSERT_TRUE(wait_for_messages(++count));
  EXPECT_EQ(bridge().messages().back().document_url, server().url("127.0.0.1", "/moved?y=2#here"));

  // Halves of UTF-16 surrogate pairs, legal in page strings, arrive as U+FFFD.
  ASSERT_OK(tab().evaluate("chrome.webview.postMessage('a\\ud800b\\udc00\\ud83d\\ude00')"));
  ASSERT_TRUE(wait_for_messages(++count));
  EXPECT_EQ(bridge().messages().back().text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xF0\x9F\x98\x80");

  // Only text is posted; a message the bridge does not answer leaves the page untouched.
  ASSERT_OK(tab().evaluate(
      "chrome.webview.postMessage({not: 'text'}); chrome.webview.postMessage(42);"
      "window.__duvrelTestReply = 'unchanged'; chrome.webview.postMessage('no-reply')"));
  ASSERT_TRUE(wait_for_messages(++count));
  EXPECT_EQ(bridge().messages().size(), count);
  EXPECT_EQ(bridge().messages().back().text, "no-reply");
  EXPECT_EQ(*tab().evaluate("window.__duvrelTestReply"), "unchanged");
}

TEST_F(DevhostBrowser, InterceptedFetchGetsTheBridgeAnswerWithExactRequestBytes) {
  const std::string frame_url = server().url("localhost", "/frame.html");
  server().serve_html("/frame.html", "<!doctype html><p>frame</p>");
  server().serve_html("/top.html", "<!doctype html><iframe src=\"" + frame_url + "\"></iframe>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/top.html")));

  // Answered before handle_request returns, and later from another thread; from the top and from
  // an out-of-process frame.
  struct Case {
    std::string route;
    std::optional<std::string> frame;
    std::string origin;
  };
  const std::vector<Case> cases = {
      {"sync", std::nullopt, server().url("127.0.0.1", "")},
      {"async", std::nullopt, server().url("127.0.0.1", "")},
      {"async", frame_url, server().url("localhost", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route + (c.frame ? " in frame" : " in top"));
    bridge().forget();
    const std::string url = "http://ipc.localhost/" + c.route + "?q=%C3%A9";
    auto page_view = tab().evaluate(
        "(async () => {\n"
        "  const r = await fetch('" +
            url +
            "', {method: 'POST',\n"
            "      body: new Uint8Array([0, 255, 128, 10, 0, 200, 195]),\n"
            "      headers: {'X-Duvrel-Test': 'One', 'Content-Type': "
            "'application/octet-stream'}});\n"
            "  return {status: r.status, reply: r.headers.get('X-Duvrel-Test-Reply'),\n"
            "          type: r.headers.get('Content-Type'), echo: await r.json()};\n"
            "})()",
        c.frame ? std::optional<std::string_view>(*c.frame) : std::nullopt);
    ASSERT_OK(page_view);
    EXPECT_EQ((*page_view)["status"], 200);
    EXPECT_EQ((*page_view)["reply"], c.route);
    EXPECT_EQ((*page_view)["type"], "application/json");

    std::optional<net::Request> post;
    for (const net::Request& r : bridge().requests()) {
      if (r.method == "POST") post = r;
    }
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->url, url);
    EXPECT_EQ(post->body, (std::vector<std::uint8_t>{0, 255, 128, 10, 0, 200, 195}));
    // The page's own header keeps its case; the engine adds the calling origin.
    EXPECT_EQ(post->headers.get("X-Duvrel-Test"), "One");
    bool exact_case = false;
    for (const auto& [name, value] : post->headers) exact_case |= name == "X-Duvrel-Test";
    EXPECT_TRUE(exact_case);
    EXPECT_EQ(post->headers.get("Origin"), c.origin);
    // What the page read back is what the bridge was given.
    EXPECT_EQ((*page_view)["echo"], Json::parse(echo_json(*post)));
  }

  // Every byte value of an answer body arrives unchanged.
  auto bytes = tab().evaluate(
      "fetch('http://ipc.localhost/bytes').then(r => r.arrayBuffer())"
      "  .then(b => Array.from(new Uint8Array(b)))");
  ASSERT_OK(bytes);
  Json all = Json::array();
  for (int b = 0; b < 256; ++b) all.push_back(b);
  EXPECT_EQ(*bytes, all);
}

TEST_F(DevhostBrowser, CorsPreflightReachesTheBridge) {
  open_blank_page();
  auto status = tab().evaluate(
      "fetch('http://ipc.localhost/sync?preflight', {method: 'POST', body: '{}',\n"
      "      headers: {'X-Duvrel-Test': '1', 'Content-Type': 'application/json'}})\n"
      "  .then(r => r.status)");
  ASSERT_OK(status);
  EXPECT_EQ(*status, 200);
  const std::vector<net::Request> requests = bridge().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "OPTIONS");
  EXPECT_EQ(requests[0].url, "http://ipc.localhost/sync?preflight");
  EXPECT_EQ(requests[0].headers.get("Access-Control-Request-Method"), "POST");
  const std::string asked(requests[0].headers.get("Access-Control-Request-Headers").value_or(""));
  EXPECT_NE(asked.find("x-duvrel-test"), std::string::npos) << asked;
  EXPECT_EQ(requests[0].headers.get("Origin"), server().url("127.0.0.1", ""));
  EXPECT_EQ(requests[1].method, "POST");
}

TEST_F(DevhostBrowser, RequestTheBridgeWillNotAnswerStaysPending) {
  open_blank_page();
  auto outcome = tab().evaluate(
      "(async () => {\n"
      "  window.held = fetch('http://ipc.localhost/hold', {method: 'POST', body: 'x'})\n"
      "      .then(() => 'resolved', () => 'rejected');\n"
      "  const timer = new Promise(r => setTimeout(() => r('pending'), 1000));\n"
      "  return Promise.race([window.held, timer]);\n"
      "})()");
  ASSERT_OK(outcome);
  EXPECT_EQ(*outcome, Json("pending"));
  ASSERT_EQ(bridge().requests().size(), 1u);
  EXPECT_EQ(bridge().requests()[0].url, "http://ipc.localhost/hold");
  // The held request blocks nothing else.
  auto other = tab().evaluate(
      "fetch('http://ipc.localhost/sync', {method: 'POST', body: 'y'}).then(r => r.status)");
  ASSERT_OK(other);
  EXPECT_EQ(*other, 200);
}

TEST_F(DevhostBrowser, OtherRequestsReachTheNetworkUntouched) {
  server().serve("/data.txt",
                 LoopbackServer::Page{
                     "text/plain", "from the network", {{"Access-Control-Allow-Origin", "*"}}});
  open_blank_page();
  server().forget_seen();
  auto texts =
      tab().evaluate("Promise.all(['/data.txt', '" + server().url("localhost", "/data.txt?cross") +
                     "']"
                     "  .map(u => fetch(u, {method: 'POST', body: 'z'}).then(r => r.text())))");
  ASSERT_OK(texts);
  EXPECT_EQ(*texts, (Json{"from the network", "from the network"}));
  EXPECT_TRUE(bridge().requests().empty());
  std::vector<std::string> targets;
  for (const auto& seen : server().seen()) targets.push_back(seen.method + " " + seen.target);
  std::sort(targets.begin(), targets.end());  // the two fetches run side by side
  EXPECT_EQ(targets, (std::vector<std::string>{"POST /data.txt", "POST /data.txt?cross"}));
}

TEST_F(DevhostBrowser, FailSwitchMakesTheNextEndpointRequestsFail) {
  open_blank_page();
  host().fail_next_ipc_requests(2);
  const std::string post =
      "fetch('http://ipc.localhost/sync', {method: 'POST', body: 'x'})"
      "  .then(r => 'status ' + r.status, e => 'rejected ' + e.name)";
  for (const char* expected : {"rejected TypeError", "rejected TypeError", "status 200"}) {
    auto outcome = tab().evaluate(post);
    ASSERT_OK(outcome);
    EXPECT_EQ(*outcome, Json(expected));
  }
  // Failed requests never reach the bridge.
  EXPECT_EQ(bridge().requests().size(), 1u);
}

TEST_F(DevhostBrowser, FaultyBridgeAnswersFailTheRequestInsteadOfHangingIt) {
  open_blank_page();
  // A responder dropped uncalled after claiming an answer; an answer the engine cannot carry.
  for (const char* route : {"drop", "bad-status"}) {
    SCOPED_TRACE(route);
    auto outcome =
        tab().evaluate(std::string("Promise.race([fetch('http://ipc.localhost/") + route +
                       "').then(r => 'status ' + r.status, e => 'rejected'),"
                       "  new Promise(r => setTimeout(() => r('pending'), 10000))])");
    ASSERT_OK(outcome);
    EXPECT_EQ(*outcome, Json("rejected"));
  }
}

TEST_F(DevhostBrowser, AnswerForAClosedTabIsHarmless) {
  {
    auto other = Tab::open(host());
    ASSERT_OK(other);
    server().serve_html("/blank.html", "<!doctype html>");
    ASSERT_OK((*other)->navigate(server().url("127.0.0.1", "/blank.html")));
    ASSERT_OK((*other)->evaluate("fetch('http://ipc.localhost/late'); true"));
    ASSERT_TRUE(wait_for_requests(1));
  }  // closed with its request still waiting
  ASSERT_TRUE(bridge().answer_late());
  host().pump(200ms);  // lets the answer arrive and be refused by the browser
  ASSERT_TRUE(host().browser_running());

  open_blank_page();
  auto status = tab().evaluate("fetch('http://ipc.localhost/bytes').then(r => r.status)");
  ASSERT_OK(status);
  EXPECT_EQ(*status, 200);
}

// --- The harness's own helpers ----------------------------------------------------------------

TEST_F(DevhostBrowser, ClicksCarryTheirClickCount) {
  server().serve_html("/click.html",
                      "<!doctype html><body style='margin:0'>"
                      "<div id=box style='width:200px;height:200px'></div><script>"
                      "window.details = [];"
                      "box.addEventListener('mousedown', e => details.push(e.detail));"
                      "</script>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/click.html")));
  ASSERT_OK(tab().click(50, 50, 1));
  ASSERT_OK(tab().click(50, 50, 2));
  ASSERT_OK(tab().click(300, 300, 1));  // outside the box
  EXPECT_EQ(*tab().evaluate("window.details"), (Json{1, 2}));
}

TEST_F(DevhostBrowser, ConsoleMessagesOfEveryFrameAreCollected) {
  const std::string frame_url = server().url("localhost", "/frame.html");
  server().serve_html("/frame.html", "<!doctype html><script>console.info('in frame')</script>");
  server().serve_html("/top.html", "<!doctype html><iframe src=\"" + frame_url + "\"></iframe>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/top.html")));
  ASSERT_TRUE(tab().wait_for_console("in frame"));
  ASSERT_OK(
      tab().evaluate("console.log('a', 1, true, null, undefined, {x: 1}, [1, 2], 2n, -0, NaN);"
                     "console.warn('w'); console.error(new Error('boom'));"
                     "setTimeout(() => { throw new Error('late'); }); true"));
  ASSERT_TRUE(tab().wait_for_console("uncaught:"));
  const std::vector<std::string> lines = tab().console_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "console.info: in frame");
  EXPECT_EQ(lines[1], "console.log: a 1 true null undefined Object Array(2) 2n -0 NaN");
  EXPECT_EQ(lines[2], "console.warn: w");
  EXPECT_EQ(lines[3].rfind("console.error: Error: boom", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("uncaught: Error: late", 0), 0u) << lines[4];
}

TEST_F(DevhostBrowser, DialogsOfAHeadlessHostAreAnsweredAndThePageGoesOn) {
  std::vector<std::string> lines;
  host().set_console_sink([&lines](const devhost::ConsoleMessage& m) { lines.push_back(m.text); });
  server().serve_html("/dialogs.html", "<!doctype html><p>dialogs</p>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/dialogs.html")));
  // Alerts are taken as read, questions declined; before the host answered, the first alert
  // held the page (and this evaluation) for good.
  auto answers =
      tab().evaluate("[alert('read me'), confirm('sure?'), prompt('name?', 'x'), 'after']");
  host().set_console_sink(nullptr);
  ASSERT_OK(answers);
  EXPECT_EQ(*answers, (Json{nullptr, false, nullptr, "after"}));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"(dialog: alert "read me" accepted (no display to show it on))",
                       R"(dialog: confirm "sure?" declined (no display to show it on))",
                       R"(dialog: prompt "name?" declined (no display to show it on))"}));
}

}  // namespace
}  // namespace duvrel::browsertest
