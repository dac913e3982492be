#include <gtest/gtest.h>

#include <string>

#include "shell/recovery_policy.h"

namespace duvrel::shell {
namespace {

using namespace std::chrono_literals;
using Action = RecoveryAction;
using Kind = ProcessKind;

// A fake clock: time only moves when a test moves it.
struct FakeClock {
  RecoveryPolicy::Clock::time_point now{};
  void advance(RecoveryPolicy::Clock::duration by) { now += by; }
};

ProcessFailure failure(Kind kind, FailureReason reason = FailureReason::crashed) {
  return {kind, reason, std::nullopt, "", "", {}};
}

TEST(RecoveryPolicy, EachKindGetsItsAction) {
  struct Case {
    Kind kind;
    bool first_navigation_completed;
    Action expected;
  };
  const Case cases[] = {
      {Kind::browser_exited, true, Action::recreate},
      {Kind::browser_exited, false, Action::recreate},
      {Kind::render_exited, true, Action::reload},
      {Kind::render_exited, false, Action::navigate_to_start},
      {Kind::render_unresponsive, true, Action::ask_wait_or_reload},
      {Kind::frame_render_exited, true, Action::nothing},
      {Kind::utility_exited, true, Action::nothing},
      {Kind::sandbox_helper_exited, true, Action::nothing},
      {Kind::gpu_exited, true, Action::nothing},
      {Kind::ppapi_plugin_exited, true, Action::nothing},
      {Kind::ppapi_broker_exited, true, Action::nothing},
      {Kind::unknown_exited, true, Action::nothing},
  };
  for (const Case& c : cases) {
    RecoveryPolicy policy;
    EXPECT_EQ(policy.on_failure(failure(c.kind), {}, c.first_navigation_completed), c.expected)
        << kind_words(c.kind) << ", first navigation completed " << c.first_navigation_completed;
    // Every failure is kept for the report, whatever is done about it.
    ASSERT_EQ(policy.recent_failures().size(), 1u);
    EXPECT_EQ(policy.recent_failures().back().kind, c.kind);
  }
}

TEST(RecoveryPolicy, ReloadsAreBoundedInASlidingMinute) {
  RecoveryPolicy policy;
  FakeClock clock;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
    clock.advance(20s);
  }
  // 0 s, 20 s, 40 s; now 60 s: the first has just left the window.
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  // 20 s, 40 s, 60 s are all within 60 s of 61 s.
  clock.advance(1s);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::give_up);
  EXPECT_TRUE(policy.gave_up());
  // Once given up, nothing more is attempted (one report, not one per failure).
  clock.advance(10min);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::nothing);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::nothing);
}

TEST(RecoveryPolicy, FourRenderFailuresInAMinuteGiveUp) {
  RecoveryPolicy policy;
  FakeClock clock;
  // A start address that crashes before it ever completes counts as well.
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, false),
            Action::navigate_to_start);
  clock.advance(59s);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::give_up);
}

TEST(RecoveryPolicy, RecreationsAreBoundedInSlidingFiveMinutesAndResetReloads) {
  RecoveryPolicy policy;
  FakeClock clock;
  // Two reloads, then a recreation: the reload count starts again.
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload)
        << "reload " << i << " after the recreation";
  }
  // Recreations at 0, 2 and 4 minutes; at 5 minutes the first one has left the window.
  clock.advance(2min);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  clock.advance(2min);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  clock.advance(1min);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  // 2, 4 and 5 minutes are within five minutes of 5:59.
  clock.advance(59s);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::give_up);
}

TEST(RecoveryPolicy, OneQuestionPerHang) {
  RecoveryPolicy policy;
  FakeClock clock;
  const ProcessFailure hang = failure(Kind::render_unresponsive, FailureReason::unresponsive);
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_TRUE(policy.hang());
  // The engine repeats the event while the page hangs: no second question, no second entry.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::nothing);
  EXPECT_EQ(policy.recent_failures().size(), 1u);

  // Wait ends this hang; the next event is a new hang and asks again.
  EXPECT_EQ(policy.on_unresponsive_answer(false, clock.now), Action::nothing);
  EXPECT_FALSE(policy.hang());
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);

  // A script round trip ends it too.
  policy.on_script_round_trip();
  EXPECT_FALSE(policy.hang());
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);

  // A renderer that dies ends the hang: a later hang is a new one.
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
}

TEST(RecoveryPolicy, ReloadChosenInTheUnresponsiveDialogCounts) {
  RecoveryPolicy policy;
  FakeClock clock;
  const ProcessFailure hang = failure(Kind::render_unresponsive, FailureReason::unresponsive);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
    EXPECT_EQ(policy.on_unresponsive_answer(true, clock.now), Action::reload);
  }
  // Waiting costs nothing.
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_EQ(policy.on_unresponsive_answer(false, clock.now), Action::nothing);
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_EQ(policy.on_unresponsive_answer(true, clock.now), Action::give_up);
}

TEST(RecoveryPolicy, TheReportListsTheLastFailuresInPlainWords) {
  RecoveryPolicy policy;
  FakeClock clock;
  policy.on_failure({Kind::gpu_exited, FailureReason::crashed, 1, "", "", {}}, clock.now, true);
  for (int i = 0; i < 3; ++i) {
    policy.on_failure({Kind::utility_exited, FailureReason::unexpected, 2, "Audio Service", "", {}},
                      clock.now, true);
  }
  policy.on_failure({Kind::frame_render_exited,
                     FailureReason::crashed,
                     std::nullopt,
                     "",
                     "",
                     {"https://a.example/ad", "https://b.example/"}},
                    clock.now, true);
  policy.on_failure({Kind::render_exited,
                     FailureReason::terminated,
                     static_cast<int>(0xC0000005u),
                     "",
                     "C:\\Program Files\\AV\\hook64.dll",
                     {}},
                    clock.now, true);
  ASSERT_EQ(policy.recent_failures().size(), RecoveryPolicy::kReportedFailures);

  const std::string text = policy.report();
  EXPECT_NE(text.find("keeps failing"), std::string::npos) << text;
  EXPECT_NE(text.find("IT support"), std::string::npos) << text;
  // The oldest (the GPU failure) has fallen out; the most recent is listed last.
  EXPECT_EQ(text.find("graphics"), std::string::npos) << text;
  EXPECT_NE(text.find("A helper process of the web view ended (Audio Service) for an unknown "
                      "reason. Exit code: 2."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(frame) of the page ended because it crashed. Frames: "
                      "https://a.example/ad, https://b.example/."),
            std::string::npos)
      << text;
  const std::string last =
      "- The process showing the page ended because something on the computer stopped it (for "
      "example security software). Exit code: 0xC0000005. Module: C:\\Program "
      "Files\\AV\\hook64.dll.";
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

TEST(RecoveryPolicy, EveryReasonHasItsOwnWords) {
  const FailureReason reasons[] = {
      FailureReason::unexpected,       FailureReason::unresponsive,  FailureReason::terminated,
      FailureReason::crashed,          FailureReason::launch_failed, FailureReason::out_of_memory,
      FailureReason::profile_deleted,  FailureReason::normal_exit,   FailureReason::abnormal_exit,
      FailureReason::integrity_failure};
  for (FailureReason a : reasons) {
    for (FailureReason b : reasons) {
      if (a != b) EXPECT_NE(reason_words(a), reason_words(b));
    }
  }
  // No exit code, no module: nothing invented.
  EXPECT_EQ(describe_failure(failure(Kind::browser_exited, FailureReason::out_of_memory)),
            "The web view's main browser process ended because the computer ran out of memory.");
}

}  // namespace
}  // namespace duvrel::shell
