// When the web view shows the program's offline page, and when it goes back by itself.
// Engine-neutral: hosts report top-level navigations (their start and how they ended), probe
// outcomes and connectivity signals, and carry out what the policy answers. Time comes from the
// caller, so the schedule can be tested on a fake clock.
//
// States, and what moves between them:
//   online      nothing to do. A top-level navigation to the service's origin that fails for want
//               of a connection -> showing (the address that failed is kept).
//   showing     the offline page was asked for. Its navigation completing -> waiting; failing, or
//               another navigation starting -> online (left to the web view).
//   waiting     the offline page is shown; a probe is due at `next_probe`, or at once on a
//               connectivity signal -> probing.
//   probing     a probe of the failed address runs in the offline document. Reached -> returning
//               (one navigation to the failed address); failed or no answer in time -> waiting,
//               the delay doubled (at most kMaxDelay).
//   returning   the navigation back runs. Success -> online, the delay starts again at kFirstDelay;
//               failing for want of a connection -> showing, the delay kept.
// Any other top-level navigation starting (the user's, the page's: the offline page's own link)
// ends a pending return and is judged like any other. The delay is only reset by a navigation to
// the service that succeeds, so no sequence of failures can probe or navigate faster than the
// schedule: at most one navigation per reached probe, none while probes fail.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "net/web_error_status.h"

namespace duvrel::shell {

// Whether a failed top-level navigation means the service cannot be reached (shows the offline
// page) rather than something the user must see (a certificate, a sign-in, an HTTP error) or no
// failure at all (a navigation replaced by another).
bool is_connectivity_failure(net::WebErrorStatus status);

// What the host does next.
struct OfflineAction {
  enum class Kind {
    nothing,
    show_offline_page,  // navigate the web view to `address` (the offline page)
    go_back,            // navigate the web view to `address` (the address that failed)
  };
  Kind kind = Kind::nothing;
  std::string address;
  friend bool operator==(const OfflineAction&, const OfflineAction&) = default;
};

// A probe to start in the offline document: reach `address`, then report with `id`.
struct OfflineProbe {
  std::uint64_t id = 0;
  std::string address;
};

class OfflinePolicy {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kFirstDelay = std::chrono::seconds(2);
  static constexpr Clock::duration kMaxDelay = std::chrono::seconds(60);
  // A probe not answered within this counts as failed (a connection that hangs).
  static constexpr Clock::duration kProbeTimeout = std::chrono::seconds(15);
  // Connectivity signals start a probe at once, but not sooner than this after the last one
  // ended (a signal that flaps cannot probe faster than this).
  static constexpr Clock::duration kSignalGap = std::chrono::seconds(1);

  enum class State { online, showing, waiting, probing, returning };

  // `service_address`: the start address, whose origin is the only one whose failures show the
  // offline page; `offline_page`: the offline page's address.
  OfflinePolicy(std::string_view service_address, std::string offline_page);
  // The program's: the offline page at the root of the local origin.
  explicit OfflinePolicy(std::string_view service_address);

  // A top-level navigation began (WebView2 raises it again, with the same id, for a redirect).
  void on_navigation_starting(std::uint64_t id, std::string_view address, Clock::time_point now);
  // A top-level navigation ended. Frames' navigations are not reported.
  OfflineAction on_navigation_completed(std::uint64_t id, bool success, net::WebErrorStatus status,
                                        Clock::time_point now);

  // The probe due at `now`, if any; also ends a probe that ran out of time.
  std::optional<OfflineProbe> probe_due(Clock::time_point now);
  // When probe_due next has something to do (nothing: no timer needed).
  std::optional<Clock::time_point> next_wake() const;
  // A probe's outcome: `reached` when the failed address answered (any response at all).
  // Outcomes of other probes than the one running are ignored.
  OfflineAction on_probe_result(std::uint64_t id, bool reached, Clock::time_point now);
  // The network may be back (the offline document's `online` event, the system's signal).
  void on_connectivity_signal(Clock::time_point now);

  State state() const { return state_; }
  // The address the policy goes back to; empty when online.
  const std::string& failed_address() const { return failed_; }
  // The wait before the next probe after a failed one.
  Clock::duration delay() const { return delay_; }

 private:
  bool is_service(std::string_view address) const;
  bool is_offline_page(std::string_view address) const;
  void schedule(Clock::time_point from);
  void probe_failed(Clock::time_point now);

  std::string service_origin_;
  std::string offline_origin_;
  std::string offline_page_;
  State state_ = State::online;
  std::string failed_;
  Clock::duration delay_ = kFirstDelay;
  Clock::time_point next_probe_{};
  Clock::time_point probe_started_{};
  Clock::time_point last_probe_end_{};
  std::uint64_t probe_id_ = 0;
  // Top-level navigations under way: id -> the address it was last reported at.
  std::unordered_map<std::uint64_t, std::string> navigations_;
  // The navigation the policy asked for (offline page or going back), once it has started.
  std::optional<std::uint64_t> own_navigation_;
};

}  // namespace duvrel::shell
