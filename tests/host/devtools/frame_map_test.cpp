// Frames and their contexts as the sessions' events tell of them.
#include "devtools/frame_map.h"

#include <gtest/gtest.h>

#include <string>

namespace duvrel::devtools {
namespace {

Json context_created(std::int64_t id, const std::string& frame, bool main_world = true) {
  return Json{
      {"context", {{"id", id}, {"auxData", {{"frameId", frame}, {"isDefault", main_world}}}}}};
}

TEST(FrameMap, ContextsBelongToTheirSessionAndFrame) {
  FrameMap map;
  map.on_event("A", "Runtime.executionContextCreated", context_created(1, "top"));
  map.on_event("B", "Runtime.executionContextCreated", context_created(1, "child"));  // same id
  map.on_event("A", "Runtime.executionContextCreated", context_created(2, "top", false));
  map.on_event("A", "Runtime.executionContextCreated", Json{{"context", {{"id", "3"}}}});
  EXPECT_EQ(map.frame_of("A", 1), "top");
  EXPECT_EQ(map.frame_of("B", 1), "child");
  EXPECT_EQ(map.frame_of("A", 2), std::nullopt);  // an isolated world posts nothing
  EXPECT_EQ(map.frame_of("A", 3), std::nullopt);
  ASSERT_TRUE(map.context_of("child").has_value());
  EXPECT_EQ(map.context_of("child")->session, "B");

  // A newer document's context replaces the frame's; the old one's end leaves it in place.
  map.on_event("A", "Runtime.executionContextCreated", context_created(4, "top"));
  map.on_event("A", "Runtime.executionContextDestroyed", Json{{"executionContextId", 1}});
  EXPECT_EQ(map.frame_of("A", 1), std::nullopt);
  ASSERT_TRUE(map.context_of("top").has_value());
  EXPECT_EQ(map.context_of("top")->id, 4);
  map.on_event("A", "Runtime.executionContextDestroyed", Json{{"executionContextId", 4}});
  EXPECT_FALSE(map.context_of("top").has_value());

  map.on_event("A", "Runtime.executionContextCreated", context_created(5, "top"));
  map.on_event("A", "Runtime.executionContextsCleared", Json::object());
  EXPECT_TRUE(map.contexts("A").empty());
  EXPECT_EQ(map.contexts("B").size(), 1u);
  map.forget_session("B");
  EXPECT_FALSE(map.context_of("child").has_value());
}

TEST(FrameMap, UrlsFollowNavigationsAndOutliveAProcessSwap) {
  FrameMap map;
  map.on_event(
      "A", "Page.frameNavigated",
      Json{{"frame", {{"id", "top"}, {"url", "https://a.test/p"}, {"urlFragment", "#x"}}}});
  EXPECT_EQ(map.url_of("top"), "https://a.test/p#x");
  map.on_event("A", "Page.navigatedWithinDocument",
               Json{{"frameId", "top"}, {"url", "https://a.test/p#y"}});
  EXPECT_EQ(map.url_of("top"), "https://a.test/p#y");

  map.on_frame_tree(
      Json{{"frame", {{"id", "top"}, {"url", "https://a.test/q"}}},
           {"childFrames", {{{"frame", {{"id", "f1"}, {"url", "https://b.test/"}}}}}}});
  EXPECT_EQ(map.url_of("top"), "https://a.test/q");
  EXPECT_EQ(map.url_of("f1"), "https://b.test/");

  // Moving into a process of its own, the frame lives on; removed, it is gone.
  map.on_event("A", "Page.frameDetached", Json{{"frameId", "f1"}, {"reason", "swap"}});
  EXPECT_EQ(map.url_of("f1"), "https://b.test/");
  map.on_event("A", "Page.frameDetached", Json{{"frameId", "f1"}, {"reason", "remove"}});
  EXPECT_EQ(map.url_of("f1"), "");
  map.on_event("A", "Page.frameNavigated", Json{{"frame", "not an object"}});
  EXPECT_EQ(map.url_of("nothing"), "");
}

}  // namespace
}  // namespace duvrel::devtools
