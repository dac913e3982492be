// What a web view host does when one of the engine's processes fails, and when it stops trying.
// Engine-neutral: the Win32 host maps WebView2's ProcessFailed arguments onto these values, the
// development host maps Chromium's, and both act on the same answers. Time comes in from the
// caller (a steady clock's time points), so the bounds can be tested on a fake clock.
//
// The web view's life as the policy sees it, one value (`Instance`):
//   creating --on_created--> running --browser failure--> lost --on_creation_started--> creating
//   creating --browser failure (a creation error that retrying can help included)--> lost
// A browser failure is whatever says the engine's browser is gone: ProcessFailed for the browser
// process, the environment's BrowserProcessExited, a creation that failed because the browser
// went away, or a new web view whose first navigation neither started nor failed in time. The
// first of them for a web view decides (recreate within the bounds, or give up); the others
// that follow for the same web view are absorbed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// Where a failure was seen: a process of a running web view, or a step of making one.
enum class FailureSource {
  process,               // ProcessFailed or BrowserProcessExited
  environment_creation,  // creating the engine's environment failed with `hresult`
  controller_creation,   // creating the web view in its window failed with `hresult`
  first_navigation,      // a new web view's first navigation neither started nor failed in time
};

struct ProcessFailure {
  ProcessKind kind = ProcessKind::unknown_exited;
  FailureReason reason = FailureReason::unexpected;
  std::optional<int> exit_code;     // absent when the engine does not say
  std::string process_description;  // e.g. "Audio Service" for a utility process
  std::string module;               // the module blamed for the failure, e.g. a DLL's path
  std::vector<std::string> frames;  // addresses of the frames the failed process showed
  FailureSource source = FailureSource::process;
  std::uint32_t hresult = 0;  // the creation's error code (creation sources only)
};

// Creation errors by what they mean. HRESULTs are plain 32-bit codes here (no Windows headers).
enum class CreationError {
  browser_went_away,  // the engine's browser ended under the creation: making it again may work
  cannot_help,        // access denied, a missing file or folder, ...: retrying gives the same
};
// HRESULT_FROM_WIN32(ERROR_INVALID_STATE).
inline constexpr std::uint32_t kInvalidStateHresult = 0x8007139Fu;
// E_FAIL says the browser went away only after its exit was seen; alone it says nothing, and a
// start that fails with it is reported as failed, like access denied.
CreationError classify_creation_error(std::uint32_t hresult, bool browser_exit_seen);

// The steps of making a web view whose failure the policy is told.
enum class CreationStep { environment, controller };

enum class RecoveryAction {
  nothing,
  reload,                // reload the top document
  navigate_to_start,     // the first navigation never completed: go to the start address
  recreate,              // release controller and web view, create environment and both again
  ask_wait_or_reload,    // show the one "page is not responding" dialog of this hang
  give_up,               // show the "keeps failing" report, then end through the fatal report
  report_start_failure,  // a creation failed for good: report it as a failed start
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
  // How long a new web view's first navigation may take to start (or fail) before the web view
  // counts as lost: never a window black for good.
  static constexpr Clock::duration kFirstNavigationTimeout = std::chrono::seconds(30);

  enum class Instance { creating, running, lost };

  // A process failed at `now`. `first_navigation_completed`: whether the web view has ever
  // completed a navigation (a top renderer that dies before that gets the start address again).
  // A browser failure is also what the environment's BrowserProcessExited reports.
  RecoveryAction on_failure(const ProcessFailure& failure, Clock::time_point now,
                            bool first_navigation_completed);

  // --- the web view's life ---
  // The host begins making a web view (the first, or again after `recreate`).
  void on_creation_started();
  // The web view exists (its controller was delivered): the first navigation's watchdog starts.
  void on_created(Clock::time_point now);
  // Making it failed at `step` with `hresult`: `recreate` or `give_up` when the browser went away
  // (a browser failure), `report_start_failure` when retrying cannot help (also the environment
  // refused with ERROR_INVALID_STATE before any browser of ours ran: another program's browser
  // holds the data folder with other options).
  RecoveryAction on_creation_failed(CreationStep step, std::uint32_t hresult,
                                    Clock::time_point now);
  // The new web view's first navigation started, or failed: the watchdog is off.
  void on_navigation_started_or_failed() { watchdog_.reset(); }
  // When the host should call on_watchdog (nothing: no watchdog running).
  std::optional<Clock::time_point> watchdog_deadline() const { return watchdog_; }
  // The watchdog's time came: a browser failure when the navigation still has not started.
  RecoveryAction on_watchdog(Clock::time_point now);
  Instance instance() const { return instance_; }

  // --- hangs: one question per hang ---
  // The user answered the unresponsive question. Reload ends the hang, counts as a reload and
  // gives `give_up` past the bound, `reload` otherwise. Wait gives `nothing` and keeps the hang:
  // its further reports ask nothing.
  RecoveryAction on_unresponsive_answer(bool reload, Clock::time_point now);
  // A script sent to the page came back: the page responds again, the hang is over.
  void on_script_round_trip() { hang_ = false; }
  // The host reloaded the page or navigated it elsewhere: a hang of the old document is over.
  void on_reloaded() { hang_ = false; }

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
  RecoveryAction browser_lost(const ProcessFailure& failure, Clock::time_point now);

  std::deque<Clock::time_point> reloads_;
  std::deque<Clock::time_point> recreations_;
  std::deque<ProcessFailure> recent_;
  Instance instance_ = Instance::creating;
  std::optional<Clock::time_point> watchdog_;
  bool hang_ = false;
  bool gave_up_ = false;
  bool browser_ran_ = false;  // a web view was made, or a browser of ours ended
};

// Plain words for one failure: "The process showing the page ended because it crashed. Exit
// code: ... Module: ... Frames: ...".
std::string describe_failure(const ProcessFailure& failure);
std::string_view kind_words(ProcessKind kind);
std::string_view reason_words(FailureReason reason);

}  // namespace duvrel::shell
