#include <gtest/gtest.h>

#include <cstdint>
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
  policy.on_creation_started();
  policy.on_created(clock.now);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload)
        << "reload " << i << " after the recreation";
  }
  // Recreations at 0, 2 and 4 minutes; at 5 minutes the first one has left the window.
  const auto browser_fails = [&] {
    const Action action = policy.on_failure(failure(Kind::browser_exited), clock.now, true);
    policy.on_creation_started();
    policy.on_created(clock.now);
    return action;
  };
  clock.advance(2min);
  EXPECT_EQ(browser_fails(), Action::recreate);
  clock.advance(2min);
  EXPECT_EQ(browser_fails(), Action::recreate);
  clock.advance(1min);
  EXPECT_EQ(browser_fails(), Action::recreate);
  // 2, 4 and 5 minutes are within five minutes of 5:59.
  clock.advance(59s);
  EXPECT_EQ(browser_fails(), Action::give_up);
}

TEST(RecoveryPolicy, CreationErrorsByWhatRetryingCanDo) {
  // E_FAIL only with the browser's exit seen.
  EXPECT_EQ(classify_creation_error(0x80004005u, true), CreationError::browser_went_away);
  EXPECT_EQ(classify_creation_error(0x80004005u, false), CreationError::cannot_help);
  struct Case {
    std::uint32_t hresult;
    CreationError expected;
  };
  const Case cases[] = {
      {0x80004004u, CreationError::browser_went_away},  // E_ABORT
      {0x8007139Fu, CreationError::browser_went_away},  // ERROR_INVALID_STATE
      {0x8007042Bu, CreationError::browser_went_away},  // ERROR_PROCESS_ABORTED
      {0x80010108u, CreationError::browser_went_away},  // RPC_E_DISCONNECTED
      {0x800706BAu, CreationError::browser_went_away},  // RPC_S_SERVER_UNAVAILABLE
      {0x80080005u, CreationError::browser_went_away},  // CO_E_SERVER_EXEC_FAILURE
      {0x80070005u, CreationError::cannot_help},        // E_ACCESSDENIED
      {0x80070002u, CreationError::cannot_help},        // ERROR_FILE_NOT_FOUND
      {0x80070003u, CreationError::cannot_help},        // ERROR_PATH_NOT_FOUND
      {0x80070070u, CreationError::cannot_help},        // ERROR_DISK_FULL
      {0x80070057u, CreationError::cannot_help},        // E_INVALIDARG
      {0x8007000Eu, CreationError::cannot_help},        // E_OUTOFMEMORY
      {0x00000001u, CreationError::cannot_help},        // S_FALSE is no failure to retry
  };
  for (const Case& c : cases) {
    for (bool exit_seen : {false, true}) {
      EXPECT_EQ(classify_creation_error(c.hresult, exit_seen), c.expected)
          << std::hex << c.hresult << " exit seen " << exit_seen;
    }
  }
}

// A browser that ends during the first start or during a recreation, at either step: a
// recreation within the bounds, then the report; never the start-up failure.
TEST(RecoveryPolicy, CreationFailuresAreBrowserFailures) {
  for (CreationStep step : {CreationStep::environment, CreationStep::controller}) {
    SCOPED_TRACE(step == CreationStep::environment ? "environment" : "controller");
    RecoveryPolicy policy;
    FakeClock clock;
    EXPECT_EQ(policy.instance(), RecoveryPolicy::Instance::creating);
    // First start, then three recreations in a row that fail as well (200 ms apart).
    for (int attempt = 0; attempt < 3; ++attempt) {
      EXPECT_EQ(policy.on_creation_failed(step, 0x80004004u, clock.now), Action::recreate)
          << "attempt " << attempt;
      EXPECT_EQ(policy.instance(), RecoveryPolicy::Instance::lost);
      policy.on_creation_started();
      clock.advance(200ms);
    }
    EXPECT_EQ(policy.on_creation_failed(step, 0x80004004u, clock.now), Action::give_up);
    ASSERT_FALSE(policy.recent_failures().empty());
    EXPECT_EQ(policy.recent_failures().back().hresult, 0x80004004u);
    EXPECT_NE(policy.report().find("(error 0x80004004)"), std::string::npos) << policy.report();
  }
  // Retrying cannot help: reported as a failed start at once, on a recreation too.
  RecoveryPolicy policy;
  FakeClock clock;
  EXPECT_EQ(policy.on_creation_failed(CreationStep::environment, 0x80070005u, clock.now),
            Action::report_start_failure);
  // E_FAIL with no exit told before it says nothing of the browser.
  RecoveryPolicy plain;
  EXPECT_EQ(plain.on_creation_failed(CreationStep::environment, 0x80004005u, clock.now),
            Action::report_start_failure);
  RecoveryPolicy later;
  later.on_created(clock.now);
  EXPECT_EQ(later.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  later.on_creation_started();
  EXPECT_EQ(later.on_creation_failed(CreationStep::controller, 0x80070002u, clock.now),
            Action::report_start_failure);
  EXPECT_NE(later.report().find("Making the web view in the window failed (error 0x80070002)"),
            std::string::npos)
      << later.report();
}

// ERROR_INVALID_STATE from the environment before any browser of ours ran is another program's
// browser on the data folder with other options: a failed start. From the controller, or once a
// browser of ours ran (it is still going away), it is a browser failure like the others.
TEST(RecoveryPolicy, AnEnvironmentRefusedByAnotherProgramsBrowserIsAFailedStart) {
  FakeClock clock;
  RecoveryPolicy first;
  EXPECT_EQ(first.on_creation_failed(CreationStep::environment, kInvalidStateHresult, clock.now),
            Action::report_start_failure);
  RecoveryPolicy controller;
  EXPECT_EQ(
      controller.on_creation_failed(CreationStep::controller, kInvalidStateHresult, clock.now),
      Action::recreate);
  RecoveryPolicy again;
  again.on_created(clock.now);
  EXPECT_EQ(again.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  again.on_creation_started();
  EXPECT_EQ(again.on_creation_failed(CreationStep::environment, kInvalidStateHresult, clock.now),
            Action::recreate);
  // A first start whose environment failed as the browser went away, then was refused.
  RecoveryPolicy retried;
  EXPECT_EQ(retried.on_creation_failed(CreationStep::environment, 0x80004004u, clock.now),
            Action::recreate);
  retried.on_creation_started();
  EXPECT_EQ(retried.on_creation_failed(CreationStep::environment, kInvalidStateHresult, clock.now),
            Action::recreate);
}

// ProcessFailed for the browser, the environment's BrowserProcessExited and the creation's error
// may all come for one browser's end, in any order: one recreation, one entry in the report.
TEST(RecoveryPolicy, OneBrowserEndIsOneFailure) {
  ProcessFailure process_failed = failure(Kind::browser_exited, FailureReason::terminated);
  ProcessFailure exited = failure(Kind::browser_exited, FailureReason::unexpected);
  {
    RecoveryPolicy policy;
    FakeClock clock;
    policy.on_created(clock.now);
    EXPECT_EQ(policy.on_failure(process_failed, clock.now, true), Action::recreate);
    EXPECT_EQ(policy.on_failure(exited, clock.now, true), Action::nothing);
    // The dead web view's renderer going too changes nothing.
    EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::nothing);
    EXPECT_EQ(policy.recent_failures().size(), 1u);
  }
  {
    // BrowserProcessExited alone (no ProcessFailed came) recreates as well.
    RecoveryPolicy policy;
    FakeClock clock;
    policy.on_created(clock.now);
    EXPECT_EQ(policy.on_failure(exited, clock.now, true), Action::recreate);
  }
  {
    // During the controller's creation: the exit first, then the creation's error, or the other
    // way round.
    RecoveryPolicy policy;
    FakeClock clock;
    EXPECT_EQ(policy.on_failure(exited, clock.now, false), Action::recreate);
    EXPECT_EQ(policy.on_creation_failed(CreationStep::controller, 0x80004005u, clock.now),
              Action::nothing);
    policy.on_creation_started();
    EXPECT_EQ(policy.on_creation_failed(CreationStep::controller, 0x80004004u, clock.now),
              Action::recreate);
    EXPECT_EQ(policy.on_failure(exited, clock.now, false), Action::nothing);
    EXPECT_EQ(policy.recent_failures().size(), 2u);
    // The next web view's failures count again.
    policy.on_creation_started();
    policy.on_created(clock.now);
    EXPECT_EQ(policy.on_failure(process_failed, clock.now, true), Action::recreate);
  }
}

TEST(RecoveryPolicy, AFirstNavigationThatNeverStartsIsABrowserFailure) {
  RecoveryPolicy policy;
  FakeClock clock;
  EXPECT_FALSE(policy.watchdog_deadline());
  EXPECT_EQ(policy.on_watchdog(clock.now + 1h), Action::nothing);  // none made yet
  for (int attempt = 0; attempt < 3; ++attempt) {
    policy.on_created(clock.now);
    ASSERT_EQ(policy.watchdog_deadline(), clock.now + 30s);
    clock.advance(29s);
    EXPECT_EQ(policy.on_watchdog(clock.now), Action::nothing) << "early, attempt " << attempt;
    clock.advance(1s);
    EXPECT_EQ(policy.on_watchdog(clock.now), Action::recreate) << "attempt " << attempt;
    EXPECT_FALSE(policy.watchdog_deadline());
    policy.on_creation_started();
  }
  policy.on_created(clock.now);
  clock.advance(30s);
  EXPECT_EQ(policy.on_watchdog(clock.now), Action::give_up);
  EXPECT_NE(policy.report().find("had not begun to load after 30 seconds"), std::string::npos)
      << policy.report();

  // Started, or failed, in time: the watchdog is off for good.
  RecoveryPolicy started;
  started.on_created(clock.now);
  started.on_navigation_started_or_failed();
  EXPECT_FALSE(started.watchdog_deadline());
  EXPECT_EQ(started.on_watchdog(clock.now + 1h), Action::nothing);
  // A browser that ended meanwhile has been handled: the watchdog of its web view does nothing.
  RecoveryPolicy lost;
  lost.on_created(clock.now);
  EXPECT_EQ(lost.on_failure(failure(Kind::browser_exited), clock.now, false), Action::recreate);
  EXPECT_EQ(lost.on_watchdog(clock.now + 30s), Action::nothing);
  EXPECT_EQ(lost.recent_failures().size(), 1u);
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

  // Wait keeps waiting: the same hang's later reports ask nothing, however long it lasts.
  EXPECT_EQ(policy.on_unresponsive_answer(false, clock.now), Action::nothing);
  EXPECT_TRUE(policy.hang());
  for (int i = 0; i < 10; ++i) {
    clock.advance(3s);
    EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::nothing) << "report " << i;
  }

  // What ends a hang, after which the next report is a new hang and asks again.
  policy.on_script_round_trip();
  EXPECT_FALSE(policy.hang());
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  policy.on_reloaded();
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::render_exited), clock.now, true), Action::reload);
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_EQ(policy.on_unresponsive_answer(true, clock.now), Action::reload);
  EXPECT_EQ(policy.on_failure(hang, clock.now, true), Action::ask_wait_or_reload);
  EXPECT_EQ(policy.on_failure(failure(Kind::browser_exited), clock.now, true), Action::recreate);
  EXPECT_FALSE(policy.hang());
  policy.on_creation_started();
  policy.on_created(clock.now);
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
  policy.on_script_round_trip();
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
