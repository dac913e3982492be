// What a web view host does when one of the engine's processes fails, and when it stops trying.
// Engine-neutral: the Win32 host maps WebView2's ProcessFailed arguments onto these values, the
// development host maps Chromium's, and both act on the same answers. Time comes in from the
// caller (a steady clock's time points), so the bounds can be tested on a fake clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duvrel::shell {

// Which process failed (WebView2's COREWEBVIEW2_PROCESS_FAILED_KIND, in its order).
enum class ProcessKind {
  browser_exited,       // the engine's browser process: controller and web view are gone
  render_exited,        // the top document's render process
  render_unresponsive,  // the top document hangs; raised again while it keeps hanging
  frame_render_exited,  // a frame's render process; the top document is kept
  utility_exited,       // e.g. the network or audio service
  sandbox_helper_exited,
  gpu_exited,  // the engine starts a new one by itself
  ppapi_plugin_exited,
  ppapi_broker_exited,
  unknown_exited,
};

// Why it failed (WebView2's COREWEBVIEW2_PROCESS_FAILED_REASON, in its order).
enum class FailureReason {
  unexpected,
  unresponsive,
  terminated,  // ended from outside, e.g. by security software or the task manager
  crashed,
  launch_failed,
  out_of_memory,
  profile_deleted,
  normal_exit,
  abnormal_exit,
  integrity_failure,  // a module failed the code-integrity check (often security software's)
};

struct ProcessFailure {
  ProcessKind kind = ProcessKind::unknown_exited;
  FailureReason reason = FailureReason::unexpected;
  std::optional<int> exit_code;     // absent when the engine does not say
  std::string process_description;  // e.g. "Audio Service" for a utility process
  std::string module;               // the module blamed for the failure, e.g. a DLL's path
  std::vector<std::string> frames;  // addresses of the frames the failed process showed
};

enum class RecoveryAction {
  nothing,
  reload,              // reload the top document
  navigate_to_start,   // the first navigation never completed: go to the start address
  recreate,            // release controller and web view, create environment and both again
  ask_wait_or_reload,  // show the one "page is not responding" dialog of this hang
  give_up,             // show the "keeps failing" report, then end through the fatal report
};

class RecoveryPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kMaxReloads = 3;
  static constexpr Clock::duration kReloadWindow = std::chrono::seconds(60);
  static constexpr std::size_t kMaxRecreations = 3;
  static constexpr Clock::duration kRecreationWindow = std::chrono::minutes(5);
  // How many failures the report lists (the most recent ones).
  static constexpr std::size_t kReportedFailures = 5;

  // A process failed at `now`. `first_navigation_completed`: whether the web view has ever
  // completed a navigation (a top renderer that dies before that gets the start address again).
  RecoveryAction on_failure(const ProcessFailure& failure, Clock::time_point now,
                            bool first_navigation_completed);

  // The user answered the unresponsive dialog. Either answer ends the hang; Reload counts as a
  // reload and gives `give_up` past the bound, `reload` otherwise. Wait gives `nothing`.
  RecoveryAction on_unresponsive_answer(bool reload, Clock::time_point now);

  // A script sent to the page came back: the page responds again, the hang is over.
  void on_script_round_trip() { hang_ = false; }

  bool hang() const { return hang_; }
  bool gave_up() const { return gave_up_; }
  // The most recent failures, oldest first (at most kReportedFailures).
  const std::deque<ProcessFailure>& recent_failures() const { return recent_; }

  // The text of the "keeps failing" dialog, listing the recent failures.
  std::string report() const;

 private:
  RecoveryAction count(std::deque<Clock::time_point>& times, std::size_t max,
                       Clock::duration window, Clock::time_point now, RecoveryAction action);
  void keep(const ProcessFailure& failure);

  std::deque<Clock::time_point> reloads_;
  std::deque<Clock::time_point> recreations_;
  std::deque<ProcessFailure> recent_;
  bool hang_ = false;
  bool gave_up_ = false;
};

// Plain words for one failure: "The process showing the page ended because it crashed. Exit
// code: ... Module: ... Frames: ...".
std::string describe_failure(const ProcessFailure& failure);
std::string_view kind_words(ProcessKind kind);
std::string_view reason_words(FailureReason reason);

}  // namespace duvrel::shell
