// Drag regions in real Chromium: which presses ask the window to move or maximise, and which keep
// their ordinary effect.
#include <string>
#include <vector>

#include "bridge/page_names.h"
#include "real_bridge_suite.h"

namespace duvrel::browsertest {
namespace {

// Absolute boxes so the tests can press at known points. The page records every mousedown that
// reaches `window` (the drag handler stops the ones it takes) and where the focus went.
std::string drag_page() {
  const std::string a(bridge::kDragRegionAttribute);
  return "<!doctype html><style>body{margin:0;font:16px sans-serif}"
         "div,button,span,input{position:absolute;box-sizing:border-box}</style>"
         "<input id=field style='left:0;top:0;width:200px;height:30px'>"
         "<div id=plain " +
         a +
         " style='left:0;top:40px;width:200px;height:60px'>"
         "<span id=inner style='left:120px;top:10px;width:60px;height:30px'>x</span></div>"
         "<div id=truthy " +
         a +
         "=true style='left:0;top:110px;width:200px;height:40px'></div>"
         "<div id=deep " +
         a +
         "=deep style='left:220px;top:40px;width:400px;height:300px'>"
         "<span id=deepspan style='left:10px;top:10px;width:80px;height:30px'>text</span>"
         "<button id=button style='left:10px;top:60px;width:120px;height:40px'>button</button>"
         "<div id=nodrag " +
         a +
         "=false style='left:10px;top:120px;width:150px;height:40px'>no</div>"
         "<button id=dragbutton " +
         a +
         " style='left:10px;top:180px;width:120px;height:40px'>drag</button>"
         "<div id=roletab role=tab style='left:10px;top:240px;width:120px;height:40px'>tab</div>"
         "</div>"
         "<div id=other " +
         a +
         "=sideways style='left:0;top:360px;width:200px;height:40px'></div>"
         "<script>window.reached = [];"
         "addEventListener('mousedown', e => reached.push([e.target.id, e.defaultPrevented]));"
         "</script>";
}

class DragRegions : public RealBridgeSuite {
 protected:
  void SetUp() override {
    RealBridgeSuite::SetUp();
    server().serve_html("/drag", drag_page());
    ASSERT_OK(tab().navigate(service_url("/drag")));
  }

  // Presses the middle of the element, with the focus put in the text field first.
  void press(const std::string& id, int click_count) {
    ASSERT_OK(tab().evaluate("document.getElementById('field').focus(); window.reached = [];"));
    auto box = tab().evaluate(
        "(() => { const r = document.getElementById('" + id +
        "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    ASSERT_OK(box);
    ASSERT_OK(tab().click((*box)[0].get<double>(), (*box)[1].get<double>(), click_count));
  }

  // The window commands that reached the endpoint, in order.
  static std::vector<std::string> commands() {
    std::vector<std::string> out;
    for (const auto& r : bridge().posts())
      out.push_back(r.request.url.substr(r.request.url.find('/', 7) + 1));
    return out;
  }
};

constexpr char kStart[] = "plugin%3Awindow%7Cstart_dragging";
constexpr char kToggle[] = "plugin%3Awindow%7Cinternal_toggle_maximize";

TEST_F(DragRegions, APressOnARegionStartsDraggingAndKeepsItsDefaultFromHappening) {
  for (const char* id : {"plain", "truthy", "deep", "deepspan", "dragbutton"}) {
    SCOPED_TRACE(id);
    bridge().forget();
    press(id, 1);
    ASSERT_TRUE(wait_until([] { return !bridge().posts().empty(); }));
    EXPECT_EQ(commands(), std::vector<std::string>{kStart});
    // Stopped before it reached the page's own listener, and the focus stayed where it was.
    EXPECT_EQ(*tab().evaluate("[window.reached.length, document.activeElement.id]"),
              Json::array({0, "field"}));
    // The refusal reached the page's promise, which the scripts leave uncaught.
    EXPECT_TRUE(tab().wait_for_console("Command plugin:window|start_dragging not allowed by ACL"));
  }
}

TEST_F(DragRegions, ADoubleClickAsksToMaximiseOnceAfterTheDrag) {
  press("plain", 1);
  ASSERT_OK(tab().click(100, 70, 2));
  ASSERT_TRUE(wait_until([] { return bridge().posts().size() >= 2; }));
  settle(300ms);
  EXPECT_EQ(commands(), (std::vector<std::string>{kStart, kToggle}));
  // A third press in a row counts as neither.
  bridge().forget();
  ASSERT_OK(tab().click(100, 70, 3));
  settle(300ms);
  EXPECT_TRUE(commands().empty());
}

TEST_F(DragRegions, ControlsAndExcludedElementsKeepTheirPress) {
  struct Case {
    std::string id;
    std::string focus_after;  // where the press leaves the focus
  };
  const std::vector<Case> cases = {
      {"button", "button"},  // a control inside a deep region
      {"nodrag", ""},        // "false" inside a deep region
      {"roletab", ""},       // an ARIA control
      {"inner", ""},         // not the innermost element of a plain region
      {"other", ""},         // an attribute value that means nothing
      {"field", "field"},    // outside every region
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bridge().forget();
    press(c.id, 1);
    auto reached = tab().evaluate("[window.reached, document.activeElement.id]");
    ASSERT_OK(reached);
    EXPECT_EQ(*reached, Json::array({Json::array({Json::array({c.id, false})}), c.focus_after}));
    settle(200ms);
    EXPECT_TRUE(bridge().records().empty());
  }
}

}  // namespace
}  // namespace duvrel::browsertest
