#include "shell/recovery_policy.h"

#include <cstdint>
#include <cstdio>

namespace duvrel::shell {

RecoveryAction RecoveryPolicy::count(std::deque<Clock::time_point>& times, std::size_t max,
                                     Clock::duration window, Clock::time_point now,
                                     RecoveryAction action) {
  // Sliding window: only what happened within `window` before `now` counts.
  while (!times.empty() && now - times.front() >= window) times.pop_front();
  if (times.size() >= max) {
    gave_up_ = true;
    return RecoveryAction::give_up;
  }
  times.push_back(now);
  return action;
}

void RecoveryPolicy::keep(const ProcessFailure& failure) {
  recent_.push_back(failure);
  while (recent_.size() > kReportedFailures) recent_.pop_front();
}

CreationError classify_creation_error(std::uint32_t hresult, bool browser_exit_seen) {
  switch (hresult) {
    case 0x80004005u:  // E_FAIL
      return browser_exit_seen ? CreationError::browser_went_away : CreationError::cannot_help;
    case 0x80004004u:           // E_ABORT: the creation was abandoned
    case kInvalidStateHresult:  // its browser is not there (see on_creation_failed)
    case 0x8007042Bu:           // HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED)
    case 0x80010108u:           // RPC_E_DISCONNECTED: the other side of the call went
    case 0x800706BAu:           // HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)
    case 0x800706BEu:           // HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)
    case 0x80080005u:           // CO_E_SERVER_EXEC_FAILURE: the browser did not come up
      return CreationError::browser_went_away;
    default:
      // E_ACCESSDENIED, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, a full disk, bad arguments:
      // the same creation fails the same way.
      return CreationError::cannot_help;
  }
}

RecoveryAction RecoveryPolicy::browser_lost(const ProcessFailure& failure, Clock::time_point now) {
  browser_ran_ = true;
  keep(failure);
  instance_ = Instance::lost;
  hang_ = false;
  watchdog_.reset();
  const RecoveryAction action =
      count(recreations_, kMaxRecreations, kRecreationWindow, now, RecoveryAction::recreate);
  if (action == RecoveryAction::recreate) reloads_.clear();
  return action;
}

void RecoveryPolicy::on_creation_started() {
  instance_ = Instance::creating;
  hang_ = false;
  watchdog_.reset();
}

void RecoveryPolicy::on_created(Clock::time_point now) {
  if (instance_ != Instance::creating) return;
  instance_ = Instance::running;
  browser_ran_ = true;
  watchdog_ = now + kFirstNavigationTimeout;
}

RecoveryAction RecoveryPolicy::on_creation_failed(CreationStep step, std::uint32_t hresult,
                                                  Clock::time_point now) {
  // After the browser's exit was told, its creation's failure is the same failure, whatever
  // its code: the exit decided already.
  if (gave_up_ || instance_ == Instance::lost) return RecoveryAction::nothing;
  ProcessFailure failure;
  failure.kind = ProcessKind::browser_exited;
  failure.source = step == CreationStep::environment ? FailureSource::environment_creation
                                                     : FailureSource::controller_creation;
  failure.hresult = hresult;
  // At the first start, an environment refused with ERROR_INVALID_STATE is another program's
  // browser on this data folder with other options, which WebView2 does not share: trying again
  // meets the same browser. Once a browser of ours has run, it is that one still going away.
  const bool refused_by_another =
      step == CreationStep::environment && hresult == kInvalidStateHresult && !browser_ran_;
  if (refused_by_another ||
      classify_creation_error(hresult, /*browser_exit_seen=*/false) == CreationError::cannot_help) {
    keep(failure);
    instance_ = Instance::lost;
    return RecoveryAction::report_start_failure;
  }
  return browser_lost(failure, now);
}

RecoveryAction RecoveryPolicy::on_watchdog(Clock::time_point now) {
  if (gave_up_ || instance_ != Instance::running || !watchdog_ || now < *watchdog_) {
    return RecoveryAction::nothing;
  }
  ProcessFailure failure;
  failure.kind = ProcessKind::browser_exited;
  failure.source = FailureSource::first_navigation;
  return browser_lost(failure, now);
}

RecoveryAction RecoveryPolicy::on_failure(const ProcessFailure& failure, Clock::time_point now,
                                          bool first_navigation_completed) {
  // A lost web view's later reports (its BrowserProcessExited after its ProcessFailed, its
  // renderers going with it) are the same failure.
  if (gave_up_ || instance_ == Instance::lost) return RecoveryAction::nothing;
  if (failure.kind == ProcessKind::browser_exited) return browser_lost(failure, now);
  // The engine repeats the unresponsive event while the page hangs: one entry and one
  // question per hang.
  if (failure.kind == ProcessKind::render_unresponsive && hang_) return RecoveryAction::nothing;
  keep(failure);
  switch (failure.kind) {
    case ProcessKind::browser_exited:
      break;  // above
    case ProcessKind::render_exited:
      hang_ = false;
      return count(
          reloads_, kMaxReloads, kReloadWindow, now,
          first_navigation_completed ? RecoveryAction::reload : RecoveryAction::navigate_to_start);
    case ProcessKind::render_unresponsive:
      hang_ = true;
      return RecoveryAction::ask_wait_or_reload;
    case ProcessKind::frame_render_exited:
    case ProcessKind::utility_exited:
    case ProcessKind::sandbox_helper_exited:
    case ProcessKind::gpu_exited:
    case ProcessKind::ppapi_plugin_exited:
    case ProcessKind::ppapi_broker_exited:
    case ProcessKind::unknown_exited:
      return RecoveryAction::nothing;
  }
  return RecoveryAction::nothing;
}

RecoveryAction RecoveryPolicy::on_unresponsive_answer(bool reload, Clock::time_point now) {
  // Wait: the hang goes on, and so does its silence.
  if (gave_up_ || !reload) return RecoveryAction::nothing;
  hang_ = false;
  return count(reloads_, kMaxReloads, kReloadWindow, now, RecoveryAction::reload);
}

std::string_view kind_words(ProcessKind kind) {
  switch (kind) {
    case ProcessKind::browser_exited:
      return "The web view's main browser process ended";
    case ProcessKind::render_exited:
      return "The process showing the page ended";
    case ProcessKind::render_unresponsive:
      return "The page stopped responding";
    case ProcessKind::frame_render_exited:
      return "The process showing a part (frame) of the page ended";
    case ProcessKind::utility_exited:
      return "A helper process of the web view ended";
    case ProcessKind::sandbox_helper_exited:
      return "The web view's sandbox helper process ended";
    case ProcessKind::gpu_exited:
      return "The web view's graphics (GPU) process ended";
    case ProcessKind::ppapi_plugin_exited:
      return "A plug-in process of the web view ended";
    case ProcessKind::ppapi_broker_exited:
      return "A plug-in broker process of the web view ended";
    case ProcessKind::unknown_exited:
      return "A process of the web view ended";
  }
  return "A process of the web view ended";
}

std::string_view reason_words(FailureReason reason) {
  switch (reason) {
    case FailureReason::unexpected:
      return "for an unknown reason";
    case FailureReason::unresponsive:
      return "because it stopped responding";
    case FailureReason::terminated:
      return "because something on the computer stopped it (for example security software)";
    case FailureReason::crashed:
      return "because it crashed";
    case FailureReason::launch_failed:
      return "because it could not be started";
    case FailureReason::out_of_memory:
      return "because the computer ran out of memory";
    case FailureReason::profile_deleted:
      return "because its browsing data folder was deleted";
    case FailureReason::normal_exit:
      return "although it reported no error";
    case FailureReason::abnormal_exit:
      return "with an error";
    case FailureReason::integrity_failure:
      return "because a program module failed Windows' code integrity check (often security "
             "software loading itself into the web view)";
  }
  return "for an unknown reason";
}

std::string describe_failure(const ProcessFailure& failure) {
  if (failure.source != FailureSource::process) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(failure.hresult));
    switch (failure.source) {
      case FailureSource::environment_creation:
        return std::string("Starting the web view's browser failed (error ") + code + ").";
      case FailureSource::controller_creation:
        return std::string("Making the web view in the window failed (error ") + code + ").";
      case FailureSource::first_navigation: {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            RecoveryPolicy::kFirstNavigationTimeout);
        return "The web view showed nothing: its first page had not begun to load after " +
               std::to_string(seconds.count()) + " seconds.";
      }
      case FailureSource::process:
        break;
    }
  }
  std::string text(kind_words(failure.kind));
  if (!failure.process_description.empty()) text += " (" + failure.process_description + ")";
  text += ' ';
  text += reason_words(failure.reason);
  text += '.';
  if (failure.exit_code) {
    // Windows reports exit codes as 32-bit values; crash codes read best in hex (0xC0000005).
    const auto code = static_cast<std::uint32_t>(*failure.exit_code);
    char buffer[48];
    if (code >= 0x10000) {
      std::snprintf(buffer, sizeof buffer, " Exit code: 0x%08X.", static_cast<unsigned>(code));
    } else {
      std::snprintf(buffer, sizeof buffer, " Exit code: %u.", static_cast<unsigned>(code));
    }
    text += buffer;
  }
  if (!failure.module.empty()) text += " Module: " + failure.module + ".";
  if (!failure.frames.empty()) {
    text += " Frames:";
    for (size_t i = 0; i < failure.frames.size(); ++i) {
      text += (i == 0 ? " " : ", ") + failure.frames[i];
    }
    text += ".";
  }
  return text;
}

std::string RecoveryPolicy::report() const {
  std::string text =
      "The web view inside Duvrel keeps failing, so Duvrel has to close.\n\n"
      "If this happens again, please show this message to your school's IT support. "
      "What went wrong, most recent last:\n";
  for (const ProcessFailure& failure : recent_) text += "\n- " + describe_failure(failure);
  if (recent_.empty()) text += "\n- (nothing recorded)";
  return text;
}

}  // namespace duvrel::shell
