// The invoke key against a page that reuses a frame's window: a frame whose address or srcdoc is
// set before it is inserted keeps the window (and so the bridge) of its initial about:blank
// document for the document that commits. Whatever the page did to that window while it was
// about:blank, no service worker may see a bridge request, the bridge must go on answering, and
// the drag regions must keep working.
#include <string>
#include <vector>

#include "bridge/page_names.h"
#include "hostile_support.h"

namespace duvrel::browsertest {
namespace {

std::string q(std::string_view s) { return Json(std::string(s)).dump(); }

constexpr char kDrag[] = "plugin:window|start_dragging";
const std::string kRefused = std::string("Command ") + kDrag + " not allowed by ACL";

class ReusedRealm : public RealBridgeSuite {
 protected:
  void SetUp() override {
    RealBridgeSuite::SetUp();
    server().serve("/realm.js",
                   LoopbackServer::Page{"text/javascript", hostile_file("realm.js"), {}});
    server().serve("/sw/worker.js",
                   LoopbackServer::Page{"text/javascript", hostile_file("worker.js"), {}});
    const std::string parent = "<!doctype html><script src=\"/realm.js\"></script><p>parent</p>";
    server().serve_html("/sw/realm-parent", parent);  // inside the worker's scope
    server().serve_html("/realm/parent", parent);     // outside it
    server().serve_html("/sw/realm-child", "<!doctype html><p>child</p>");
    server().serve_html("/sw/register", "<!doctype html><p>register</p>");
    server().serve_html("/realm/drag",
                        "<!doctype html><style>body{margin:0}</style><div id=bar " +
                            std::string(bridge::kDragRegionAttribute) +
                            " style='position:absolute;left:0;top:0;width:200px;height:50px'>"
                            "</div><script>window.reached = [];"
                            "addEventListener('mousedown', e => reached.push(e.defaultPrevented));"
                            "</script>");
  }

  static std::string key() { return bridge().process().invoke_key; }

  void register_worker() {
    ASSERT_OK(tab().navigate(service_url("/sw/register")));
    ASSERT_OK(
        tab().evaluate("navigator.serviceWorker.register('/sw/worker.js', {scope: '/sw/'})"
                       ".then(() => navigator.serviceWorker.ready).then(() => true)"));
  }

  // What a worker wrote down: the probe request the frame made with `canary`, and no request of
  // the bridge's, nothing with the key in it.
  static void expect_only_the_page_seen(const Json& seen, const std::string& canary) {
    bool probe = false;
    for (const Json& request : seen) {
      const std::string& text = request.get_ref<const std::string&>();
      probe = probe || text.find("x-probe: " + canary) != std::string::npos;
      EXPECT_EQ(text.find("ipc.localhost"), std::string::npos) << text;
      EXPECT_EQ(text.find(key()), std::string::npos) << text;
    }
    EXPECT_TRUE(probe) << seen.dump();
  }

  // Every request head the service was sent, with the key in it.
  static std::vector<std::string> heads_with_key() {
    std::vector<std::string> found;
    for (const auto& seen : server().seen()) {
      if (seen.head.find(key()) != std::string::npos) found.push_back(seen.head);
    }
    return found;
  }
};

TEST_F(ReusedRealm, NoServiceWorkerSeesABridgeRequestFromAFrameThatKeptItsBlankWindow) {
  register_worker();
  struct Variant {
    bool controlled_parent;
    bool srcdoc;
    bool touch;
    bool early;
  };
  std::vector<Variant> variants;
  for (bool controlled_parent : {true, false}) {
    for (bool srcdoc : {false, true}) {
      for (bool touch : {true, false}) {
        for (bool early : {false, true})
          variants.push_back({controlled_parent, srcdoc, touch, early});
      }
    }
  }
  for (const Variant& v : variants) {
    const std::string name = std::string(v.controlled_parent ? "controlled" : "uncontrolled") +
                             " parent, " + (v.srcdoc ? "srcdoc" : "address") + " child" +
                             (v.touch ? ", container touched" : "") +
                             (v.early ? ", early bridge call" : "");
    SCOPED_TRACE(name);
    ASSERT_OK(
        tab().navigate(service_url(v.controlled_parent ? "/sw/realm-parent" : "/realm/parent")));
    bridge().forget();
    server().forget_seen();
    const std::string canary = random_text();
    Json options = {{"touch", v.touch}, {"early", v.early}, {"probe", canary}};
    if (v.srcdoc) {
      options["srcdoc"] = "<!doctype html><p>srcdoc</p>";
    } else {
      options["src"] = "/sw/realm-child";
    }
    auto result = tab().evaluate("realm.frame(" + q(bridge::kInternalsObject) + ", " + q(kDrag) +
                                 ", " + options.dump() + ")");
    ASSERT_OK(result);

    // The case is the one it claims to be: the frame's window outlived about:blank.
    EXPECT_TRUE((*result)["reused"].get<bool>()) << result->dump();
    // The bridge still answers the committed document's calls. One made from about:blank may
    // be cut off with that document's request (unanswered, or its reply unreadable).
    const Json& outcomes = (*result)["outcomes"];
    ASSERT_EQ(outcomes.size(), v.early ? 3u : 2u);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const std::string& o = outcomes[i].get_ref<const std::string&>();
      if (v.early && i == 0) {
        EXPECT_TRUE(o == "pending" || o.starts_with("rejected: ")) << o;
      } else {
        EXPECT_EQ(o, "rejected: " + kRefused) << i;
      }
    }
    // The committed document cannot show that no worker watches it: its calls take the message
    // channel. Only a call made while about:blank was current may use the endpoint.
    EXPECT_LE(bridge().posts().size(), v.early ? 1u : 0u);
    EXPECT_GE(bridge().messages().size(), 2u);

    // A frame the worker controls (an address in its scope, or srcdoc in a controlled parent)
    // has its own request seen, and no bridge request.
    const bool watched = !v.srcdoc || v.controlled_parent;
    const Json& seen = (*result)["seen"];
    ASSERT_EQ(seen.is_array(), watched) << seen.dump();
    if (watched) expect_only_the_page_seen(seen, canary);
    EXPECT_EQ(heads_with_key(), std::vector<std::string>());
  }
}

// An about:blank frame keeps the document it was made with through document.open(), which
// takes on its parent's address; a worker that controls the parent controls it too.
TEST_F(ReusedRealm, ABlankFrameRewrittenByItsParentSendsNothingAWorkerCanSee) {
  register_worker();
  for (const bool controlled_parent : {true, false}) {
    SCOPED_TRACE(controlled_parent ? "controlled parent" : "uncontrolled parent");
    ASSERT_OK(
        tab().navigate(service_url(controlled_parent ? "/sw/realm-parent" : "/realm/parent")));
    bridge().forget();
    server().forget_seen();
    const std::string canary = random_text();
    const Json options = {{"open", true}, {"touch", true}, {"early", true}, {"probe", canary}};
    auto result = tab().evaluate("realm.frame(" + q(bridge::kInternalsObject) + ", " + q(kDrag) +
                                 ", " + options.dump() + ")");
    ASSERT_OK(result);
    const Json& outcomes = (*result)["outcomes"];
    EXPECT_EQ(outcomes.size(), 3u);
    for (const Json& o : outcomes) EXPECT_EQ(o, "rejected: " + kRefused);
    EXPECT_EQ(bridge().messages().size() + bridge().posts().size(), outcomes.size());
    // Chromium 156 does not put such a frame under its parent's worker (its requests go past
    // it): there is nothing to see then, and the endpoint is fair.
    const Json& seen = (*result)["seen"];
    if (seen.is_array()) expect_only_the_page_seen(seen, canary);
    EXPECT_EQ(heads_with_key(), std::vector<std::string>());
  }
}

// A document restored from the back/forward cache is the one its scripts were made for, with
// its own container: when no worker watches it, its calls use the endpoint again.
TEST_F(ReusedRealm, ADocumentBackFromTheCacheStillUsesTheEndpoint) {
  ASSERT_OK(tab().navigate(service_url("/realm/parent")));
  ASSERT_OK(
      tab().evaluate("window.before = true; addEventListener('pageshow', e => {"
                     " window.restored = e.persisted; }); true"));
  ASSERT_OK(tab().navigate(service_url("/sw/realm-child")));
  ASSERT_OK(tab().evaluate("setTimeout(() => history.back()); true"));
  ASSERT_OK(wait_for_truthy(tab(), "window.before === true && window.restored === true"));
  bridge().forget();
  EXPECT_EQ(*tab().evaluate("window[" + q(bridge::kInternalsObject) + "].invoke(" + q(kDrag) +
                            ").catch(e => e)"),
            kRefused);
  EXPECT_EQ(bridge().posts().size(), 1u);
  EXPECT_TRUE(bridge().messages().empty());
}

TEST_F(ReusedRealm, DragRegionsWorkInAFrameThatKeptItsBlankWindow) {
  ASSERT_OK(tab().navigate(service_url("/realm/parent")));
  ASSERT_OK(tab().evaluate(
      "new Promise(resolve => { const f = document.createElement('iframe');"
      " f.src = '/realm/drag'; f.style = "
      "'position:absolute;left:0;top:0;width:400px;height:200px;border:0';"
      " f.addEventListener('load', () => resolve(true), {once: true}); window.blank = null;"
      " document.body.appendChild(f); window.blank = f.contentWindow; })"));
  ASSERT_OK(wait_for_truthy(tab(), "document.querySelector('iframe').contentWindow.reached"));
  EXPECT_EQ(*tab().evaluate("document.querySelector('iframe').contentWindow === window.blank"),
            true);
  bridge().forget();
  ASSERT_OK(tab().click(100, 25));
  ASSERT_TRUE(wait_until([] { return bridge().posts().size() + bridge().messages().size() >= 1; }));
  settle(std::chrono::milliseconds(200));
  const auto messages = bridge().messages();
  const auto posts = bridge().posts();
  ASSERT_EQ(messages.size() + posts.size(), 1u);
  if (!messages.empty()) {
    EXPECT_NE(messages.front().text.find(kDrag), std::string::npos) << messages.front().text;
  } else {
    EXPECT_NE(posts.front().request.url.find("start_dragging"), std::string::npos);
  }
  // The press lost its default action and stopped at the drag handler.
  EXPECT_EQ(*tab().evaluate("document.querySelector('iframe').contentWindow.reached"),
            Json::array());
}

}  // namespace
}  // namespace duvrel::browsertest
