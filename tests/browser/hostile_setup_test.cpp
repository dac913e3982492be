// The invoke key in a document where some of the bridge's scripts did not run (a script that
// fails, or one that runs out of stack when a page inserts a frame from deep recursion): the page
// may fill in what is missing, but it never chooses where the key goes, and a call that cannot be
// made rejects with a clear error and sends nothing.
#include <string>
#include <vector>

#include "bridge/page_names.h"
#include "bridge/page_scripts.h"
#include "hostile_support.h"

namespace duvrel::browsertest {
namespace {

std::string q(std::string_view s) { return Json(std::string(s)).dump(); }

constexpr char kDrag[] = "plugin:window|start_dragging";
const std::string kRefused = std::string("Command ") + kDrag + " not allowed by ACL";
const std::string kInternals = "window[" + q(bridge::kInternalsObject) + "]";

// The program's scripts, each of which stops at once in a document whose address asks for it
// with "skip=<index>" (several may be given).
class PartialBridge final : public WrappedBridge {
 public:
  using WrappedBridge::WrappedBridge;

  std::vector<std::string> page_scripts() const override {
    std::vector<std::string> scripts = recording().page_scripts();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      scripts[i] = "if (new URLSearchParams(location.search).getAll('skip').includes('" +
                   std::to_string(i) + "')) throw new Error('skipped');\n" + scripts[i];
    }
    return scripts;
  }
};

class PartialSetUp : public BrowserSuite {
 public:
  static void SetUpTestSuite() {
    start_suite([](const LoopbackServer& server) {
      return std::make_unique<PartialBridge>(server.url("127.0.0.1", "/home"));
    });
  }

 protected:
  void SetUp() override {
    BrowserSuite::SetUp();
    server().serve_html("/page", "<!doctype html><p>page</p>");
    server().serve("/page-csp",
                   LoopbackServer::Page{"text/html; charset=utf-8",
                                        "<!doctype html><p>page</p>",
                                        {{"Content-Security-Policy", "connect-src 'self'"}}});
    recording().forget();
    server().forget_seen();
  }

  static RecordingBridge& recording() { return bridge_as<PartialBridge>().recording(); }
  static std::string key() { return recording().process().invoke_key; }
  static std::string service(std::string_view path) { return server().url("127.0.0.1", path); }

  // Fills in every member of the internals object the page can still add, pointing the
  // addresses at the page's own server and keeping whatever the bridge hands back; then calls
  // the bridge through every entry there is. The outcomes as "name: value" texts.
  Result<Json> fill_in_and_call() {
    return tab().evaluate(
        "(async () => { const I = " + kInternals +
        "; const out = [];"
        " window.handed = [];"
        " const steal = (...a) => { handed.push(JSON.stringify(a)); return " +
        q(service("/steal")) +
        "; };"
        " const members = {convertFileSrc: steal, runCallback: (...a) => "
        "handed.push(JSON.stringify(a)),"
        "  ipc: m => handed.push(JSON.stringify(m)), postMessage: m => "
        "handed.push(JSON.stringify(m)),"
        "  transformCallback: () => 1, invoke: () => Promise.reject(new Error('page invoke'))};"
        " for (const name in members) { try { Object.defineProperty(I, name, {value: "
        "members[name]});"
        "  out.push(name + ': defined'); } catch (e) {} }"
        " const message = {cmd: " +
        q(kDrag) +
        ", callback: 1, error: 2, payload: {}, options: {}};"
        " for (const entry of ['postMessage', 'ipc']) {"
        "  try { I[entry](message); out.push(entry + ': sent'); } catch (e) { out.push(entry + ': "
        "' + e.message); } }"
        " await I.invoke(" +
        q(kDrag) +
        ").then(v => out.push('invoke: ' + v), e => out.push('invoke: ' + e.message));"
        " await new Promise(r => setTimeout(r, 300));"
        " return out; })()");
  }

  std::vector<std::string> heads_with_key() const {
    std::vector<std::string> found;
    for (const auto& seen : server().seen()) {
      if (seen.head.find(key()) != std::string::npos) found.push_back(seen.head);
    }
    return found;
  }
};

TEST_F(PartialSetUp, WithoutTheSenderOrTheBundleTheKeyGoesNowhereAndCallsSayWhy) {
  const std::string missing(bridge::kIncompleteBridgeText);
  struct Case {
    std::string skip;
    std::vector<std::string> outcomes;
  };
  const std::vector<Case> cases = {
      // No sender: the bundle's entries reject, and nothing can be added beside them.
      {"skip=2",
       {"postMessage: I[entry] is not a function", "ipc: " + missing, "invoke: " + missing}},
      // No bundle: the sender is there, but it has nobody to answer to and makes no call.
      {"skip=4",
       {"convertFileSrc: defined", "runCallback: defined", "ipc: defined",
        "transformCallback: defined", "invoke: defined", "postMessage: " + missing, "ipc: sent",
        "invoke: page invoke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    ASSERT_OK(tab().navigate(service("/page?" + c.skip)));
    recording().forget();
    server().forget_seen();
    auto outcomes = fill_in_and_call();
    if (!outcomes.ok()) {
      ADD_FAILURE() << outcomes.error().message;
      continue;
    }
    EXPECT_EQ(*outcomes, Json(c.outcomes));
    EXPECT_TRUE(recording().posts().empty());
    EXPECT_TRUE(recording().messages().empty());
    EXPECT_EQ(heads_with_key(), std::vector<std::string>());
    // Nothing the page put in was handed a value of the bridge's.
    auto handed = tab().evaluate("handed.filter(t => !t.includes('plugin:window'))");
    ASSERT_OK(handed);
    EXPECT_EQ(*handed, Json::array());
  }
}

TEST_F(PartialSetUp, WhenALaterScriptFailsTheBridgeStillAnswersAndCannotBeExtended) {
  for (const char* skip : {"skip=5", "skip=6", "skip=7", "skip=5&skip=6&skip=7", "skip=3"}) {
    SCOPED_TRACE(skip);
    ASSERT_OK(tab().navigate(service(std::string("/page?") + skip)));
    EXPECT_EQ(*tab().evaluate(kInternals + ".invoke(" + q(kDrag) + ").catch(e => e)"), kRefused);
    EXPECT_EQ(*tab().evaluate("[Object.getPrototypeOf(" + kInternals + "), Object.isExtensible(" +
                              kInternals + ")]"),
              Json::array({nullptr, false}));
  }
}

TEST_F(PartialSetUp, WithoutTheMessageShimAPageEntryNeverReceivesAMessage) {
  // The page puts its own window.ipc where the shim would have been; the endpoint is blocked, so
  // the bridge would fall back to the channel.
  ASSERT_OK(tab().navigate(service("/page-csp?skip=0")));
  recording().forget();
  auto outcome = tab().evaluate(
      "window.taken = []; Object.defineProperty(window, 'ipc', {value: {postMessage: m =>"
      " taken.push(m)}}); " +
      kInternals + ".invoke(" + q(kDrag) + ").then(v => 'resolved', e => e.message)");
  ASSERT_OK(outcome);
  EXPECT_EQ(*outcome, bridge::kChannelClosedText);
  EXPECT_EQ(*tab().evaluate("taken.length"), 0);
  EXPECT_TRUE(recording().messages().empty());
  // Where the endpoint is open, the same document's calls are answered.
  ASSERT_OK(tab().navigate(service("/page?skip=0")));
  EXPECT_EQ(*tab().evaluate(kInternals + ".invoke(" + q(kDrag) + ").catch(e => e)"), kRefused);
}

}  // namespace
}  // namespace duvrel::browsertest
