// The event loop on this test's main thread: run events, the end when the last window goes, the
// prevent hook, and work posted from other threads.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_table.h"
#include "manifest/manifest.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/main_window.h"

namespace duvrel::shell {
namespace {

std::string describe(const RunEvent& e) {
  std::string s = e.kind() == RunEventKind::ready            ? "ready"
                  : e.kind() == RunEventKind::exit_requested ? "exit_requested"
                                                             : "exit";
  if (e.exit_code()) s += "(" + std::to_string(*e.exit_code()) + ")";
  return s;
}

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { app_manifest_ = manifest::build_manifest(assets::AssetTable{}); }

  std::unique_ptr<EventLoop> make_loop() {
    auto loop = EventLoop::create();
    EXPECT_TRUE(loop.ok()) << (loop.ok() ? "" : loop.error().message);
    return loop.ok() ? std::move(loop).value() : nullptr;
  }

  // Opens the main window into the loop; returns its handle.
  HWND open_window(EventLoop& loop) {
    auto window = MainWindow::create(app_manifest_.windows.front(), app_manifest_);
    EXPECT_TRUE(window.ok());
    if (!window) return nullptr;
    HWND hwnd = window.value()->hwnd();
    loop.add_window(std::move(window).value());
    return hwnd;
  }

  manifest::Manifest app_manifest_;
  std::vector<std::string> events_;
};

TEST_F(EventLoopTest, ClosingTheLastWindowEndsTheLoopWithZero) {
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  // Per-monitor awareness, whichever step of the chain gave it (Wine refuses the v2 context).
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  EXPECT_NE(loop->dpi_awareness(), DpiAwarenessStep::system_aware);

  HWND hwnd = nullptr;
  int code = loop->run(
      [&] {
        events_.push_back("start");
        hwnd = open_window(*loop);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
      },
      [&](RunEvent& e) { events_.push_back(describe(e)); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"start", "ready", "exit_requested", "exit(0)"}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(loop->window_count(), 0u);
}

TEST_F(EventLoopTest, APreventedExitKeepsTheLoopRunning) {
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  int code = loop->run(
      [&] {
        HWND first = open_window(*loop);
        HWND second = open_window(*loop);
        PostMessageW(first, WM_CLOSE, 0, 0);
        PostMessageW(second, WM_CLOSE, 0, 0);
      },
      [&](RunEvent& e) {
        events_.push_back(describe(e));
        if (e.kind() == RunEventKind::exit_requested && !e.exit_code()) {
          e.prevent_exit();
          // With no window left the loop waits; a later request with a code ends it.
          post_to_main([&loop] { loop->request_exit(7); });
        }
      });
  EXPECT_EQ(code, 7);
  // One window closing left the other: no exit requested until the second was gone.
  EXPECT_EQ(events_,
            (std::vector<std::string>{"ready", "exit_requested", "exit_requested(7)", "exit(7)"}));
}

TEST_F(EventLoopTest, PostedWorkRunsOnTheMainThreadInOrder) {
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  const DWORD main_thread = GetCurrentThreadId();
  std::vector<int> ran;
  std::atomic<int> off_main{0};
  std::vector<std::thread> workers;
  int code = loop->run(
      [&] {
        workers.emplace_back([&] {
          for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(post_to_main([&, i] {
              if (GetCurrentThreadId() != main_thread) ++off_main;
              ran.push_back(i);
            }));
          }
          post_to_main([&loop] { loop->request_exit(0); });
        });
      },
      nullptr);
  for (auto& t : workers) t.join();
  EXPECT_EQ(code, 0);
  ASSERT_EQ(ran.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(off_main.load(), 0);
}

TEST_F(EventLoopTest, WorkPostedWithNoLoopIsDropped) {
  // After a loop has ended (and before any exists) posting is refused without running anything,
  // from any thread, and what the work captured is released.
  {
    auto loop = make_loop();
    ASSERT_TRUE(loop);
    loop->run([&] { post_to_main([&loop] { loop->request_exit(0); }); }, nullptr);
  }
  auto captured = std::make_shared<int>(1);
  bool ran = false;
  EXPECT_FALSE(post_to_main([captured, &ran] { ran = true; }));
  std::thread([&] { EXPECT_FALSE(post_to_main([captured, &ran] { ran = true; })); }).join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(captured.use_count(), 1);

  // A new loop takes posts again.
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  int later = 0;
  loop->run(
      [&] {
        post_to_main([&] {
          ++later;
          loop->request_exit(0);
        });
      },
      nullptr);
  EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace duvrel::shell
