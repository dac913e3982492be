#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/offline_policy.h"
#include "shell/offline_probe.h"

namespace duvrel::shell {
namespace {

using namespace std::chrono_literals;
using Status = net::WebErrorStatus;
using Kind = OfflineAction::Kind;
using State = OfflinePolicy::State;

constexpr const char* kStart = "https://app.example.org/home";
constexpr const char* kOffline = "http://duvrel.localhost/";

// A policy on a fake clock, with the host's part played: navigation ids handed out as an engine
// does, and every action taken carried out.
struct Fixture {
  OfflinePolicy policy{kStart, kOffline};
  OfflinePolicy::Clock::time_point now{};
  std::uint64_t next_id = 1;
  std::vector<std::uint64_t> probes;  // ids of the probes started

  std::uint64_t start(const std::string& address) {
    const std::uint64_t id = next_id++;
    policy.on_navigation_starting(id, address, now);
    return id;
  }
  OfflineAction complete(std::uint64_t id, bool success, Status status = Status::unknown) {
    return policy.on_navigation_completed(id, success, status, now);
  }
  OfflineAction navigate(const std::string& address, bool success,
                         Status status = Status::unknown) {
    return complete(start(address), success, status);
  }
  // The start address fails for want of a connection and the offline page is shown.
  void go_offline(const std::string& address = kStart) {
    const OfflineAction shown = navigate(address, false, Status::disconnected);
    ASSERT_EQ(shown, (OfflineAction{Kind::show_offline_page, kOffline}));
    EXPECT_EQ(navigate(kOffline, true), OfflineAction{});
    ASSERT_EQ(policy.state(), State::waiting);
  }
  // Time passes; every probe that falls due is started (and left running).
  void advance_to(OfflinePolicy::Clock::duration by) {
    const auto end = now + by;
    while (true) {
      const auto wake = policy.next_wake();
      if (!wake || *wake > end) break;
      now = std::max(now, *wake);
      if (auto probe = policy.probe_due(now)) probes.push_back(probe->id);
    }
    now = end;
  }
  // Lets the schedule run until the next probe starts; returns its id and when it started.
  OfflineProbe next_probe() {
    const auto wake = policy.next_wake();
    EXPECT_TRUE(wake.has_value());
    if (!wake) return {};
    now = *wake;
    auto probe = policy.probe_due(now);
    EXPECT_TRUE(probe.has_value());
    return probe.value_or(OfflineProbe{});
  }
};

TEST(OfflinePolicy, OnlyConnectivityStatusesAreOffline) {
  const Status offline[] = {Status::disconnected,           Status::cannot_connect,
                            Status::host_name_not_resolved, Status::timeout,
                            Status::server_unreachable,     Status::connection_aborted,
                            Status::connection_reset};
  for (int value = 0; value <= 18; ++value) {
    const Status status = net::web_error_status(value);
    const bool expected =
        std::find(std::begin(offline), std::end(offline), status) != std::end(offline);
    EXPECT_EQ(is_connectivity_failure(status), expected) << "status " << value;
    // A failure with any of them shows the offline page exactly when it is a connectivity one.
    Fixture f;
    const OfflineAction action = f.navigate(kStart, false, status);
    EXPECT_EQ(action.kind == Kind::show_offline_page, expected) << "status " << value;
  }
  // Values the numbering does not know are no connectivity failure either.
  EXPECT_EQ(net::web_error_status(19), Status::unknown);
  EXPECT_EQ(net::web_error_status(-1), Status::unknown);
}

TEST(OfflinePolicy, OnlyTheServicesNavigationsShowTheOfflinePage) {
  struct Case {
    const char* address;
    bool shows;
  };
  const Case cases[] = {
      {"https://app.example.org/notes/3?x=1", true},
      {"https://APP.example.org:443/home", true},     // the same origin, written otherwise
      {"http://app.example.org/home", false},         // another scheme
      {"https://app.example.org:8443/home", false},   // another port
      {"https://cdn.example.org/home", false},        // another host
      {"https://app.example.org.evil.test/", false},  // a lookalike
      {"http://duvrel.localhost/", false},            // the offline page itself: never a loop
      {"about:blank", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    Fixture f;
    const OfflineAction action = f.navigate(c.address, false, Status::host_name_not_resolved);
    EXPECT_EQ(action.kind == Kind::show_offline_page, c.shows) << c.address;
  }
  // A success, an HTTP error (no connectivity status) and a navigation never seen starting (a
  // frame's, say) show nothing.
  Fixture f;
  EXPECT_EQ(f.navigate(kStart, true), OfflineAction{});
  EXPECT_EQ(f.navigate(kStart, false, Status::unknown), OfflineAction{});
  EXPECT_EQ(f.complete(99, false, Status::disconnected), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::online);
  // The program's own policy shows the root of its local origin.
  OfflinePolicy program(kStart);
  program.on_navigation_starting(1, kStart, {});
  EXPECT_EQ(program.on_navigation_completed(1, false, Status::disconnected, {}),
            (OfflineAction{Kind::show_offline_page, "http://duvrel.localhost/"}));
}

TEST(OfflinePolicy, ProbesFollowTheDoublingScheduleUpToTheCap) {
  Fixture f;
  f.go_offline();
  const auto shown = f.now;
  std::vector<long> waits;  // seconds between a probe's failure (or the page shown) and the next
  auto last = shown;
  for (int i = 0; i < 9; ++i) {
    const OfflineProbe probe = f.next_probe();
    EXPECT_EQ(probe.address, kStart);
    waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(f.now - last).count());
    f.now += 300ms;  // the probe takes a while, then fails
    EXPECT_EQ(f.policy.on_probe_result(probe.id, false, f.now), OfflineAction{});
    last = f.now;
  }
  EXPECT_EQ(waits, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60, 60}));
  EXPECT_EQ(f.policy.state(), State::waiting);
  EXPECT_EQ(f.policy.failed_address(), kStart);
}

TEST(OfflinePolicy, AReachedProbeGoesBackOnceToTheFailedAddress) {
  Fixture f;
  // A link of a signed-in page fails: that link is where it goes back to, not the start.
  EXPECT_EQ(f.navigate(kStart, true), OfflineAction{});
  f.go_offline("https://app.example.org/notes/7#top");
  const OfflineProbe probe = f.next_probe();
  EXPECT_EQ(probe.address, "https://app.example.org/notes/7#top");
  // Outcomes of other probes than the running one change nothing.
  EXPECT_EQ(f.policy.on_probe_result(probe.id + 1, true, f.now), OfflineAction{});
  EXPECT_EQ(f.policy.on_probe_result(probe.id, true, f.now),
            (OfflineAction{Kind::go_back, "https://app.example.org/notes/7#top"}));
  // The same outcome again, or a late one, is not a second navigation.
  EXPECT_EQ(f.policy.on_probe_result(probe.id, true, f.now), OfflineAction{});
  EXPECT_FALSE(f.policy.probe_due(f.now + 1h).has_value());
  EXPECT_EQ(f.navigate("https://app.example.org/notes/7#top", true), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::online);
  EXPECT_EQ(f.policy.delay(), OfflinePolicy::kFirstDelay);
  EXPECT_EQ(f.policy.failed_address(), "");
}

TEST(OfflinePolicy, AReturnThatFailsShowsTheOfflinePageAgainWithoutLooping) {
  Fixture f;
  f.go_offline();
  // Every probe is reached and every navigation back fails: one navigation per probe, with the
  // probes spaced as if they had failed.
  std::vector<long> waits;
  auto last = f.now;
  for (int i = 0; i < 7; ++i) {
    const OfflineProbe probe = f.next_probe();
    waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(f.now - last).count());
    const OfflineAction back = f.policy.on_probe_result(probe.id, true, f.now);
    ASSERT_EQ(back.kind, Kind::go_back);
    EXPECT_EQ(f.navigate(back.address, false, Status::cannot_connect),
              (OfflineAction{Kind::show_offline_page, kOffline}));
    EXPECT_EQ(f.policy.failed_address(), kStart);
    EXPECT_EQ(f.navigate(kOffline, true), OfflineAction{});
    last = f.now;
  }
  EXPECT_EQ(waits, (std::vector<long>{2, 4, 8, 16, 32, 60, 60}));
  // A return that ends in another failure (a certificate error once back) is left to the web view.
  const OfflineProbe probe = f.next_probe();
  const OfflineAction back = f.policy.on_probe_result(probe.id, true, f.now);
  EXPECT_EQ(f.navigate(back.address, false, Status::certificate_is_invalid), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::online);
}

TEST(OfflinePolicy, NoNavigationWhileProbesFailOrTimeOut) {
  Fixture f;
  f.go_offline();
  // Probes that never answer end after the timeout and count as failed.
  f.advance_to(10min);
  ASSERT_FALSE(f.probes.empty());
  EXPECT_EQ(f.policy.state() == State::waiting || f.policy.state() == State::probing, true);
  for (std::uint64_t id : f.probes) {
    if (id != f.probes.back())
      EXPECT_EQ(f.policy.on_probe_result(id, true, f.now), OfflineAction{});
  }
  // Starts at 2, 2+15+4, ... : 137 s for the first five, then one every 60 + 15 s.
  EXPECT_EQ(f.probes.size(), 11u);
  EXPECT_EQ(f.policy.delay(), OfflinePolicy::kMaxDelay);
}

TEST(OfflinePolicy, TheUsersNavigationCancelsThePendingReturn) {
  for (const State when : {State::waiting, State::probing, State::returning}) {
    Fixture f;
    f.go_offline();
    OfflineProbe probe;
    if (when != State::waiting) probe = f.next_probe();
    if (when == State::returning) {
      ASSERT_EQ(f.policy.on_probe_result(probe.id, true, f.now).kind, Kind::go_back);
    }
    ASSERT_EQ(f.policy.state(), when);
    // The offline page's "Try again" link (the start address, here the address that failed too,
    // so once the return is under way a link elsewhere stands in for it).
    const std::uint64_t link =
        f.start(when == State::returning ? "https://app.example.org/other" : kStart);
    EXPECT_EQ(f.policy.state(), State::online);
    EXPECT_EQ(f.policy.on_probe_result(probe.id, true, f.now), OfflineAction{});
    EXPECT_FALSE(f.policy.probe_due(f.now + 1h).has_value());
    // It fails too: the offline page for it, and the schedule goes on where it was.
    const auto delay = f.policy.delay();
    EXPECT_EQ(f.complete(link, false, Status::timeout),
              (OfflineAction{Kind::show_offline_page, kOffline}));
    EXPECT_EQ(f.policy.delay(), delay);
  }
  // A navigation elsewhere while the offline page waits: no probe, no return.
  Fixture f;
  f.go_offline();
  EXPECT_EQ(f.navigate("https://other.example/", true), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::online);
  EXPECT_FALSE(f.policy.next_wake().has_value());
}

TEST(OfflinePolicy, ConnectivitySignalsProbeAtOnceButNotFasterThanTheGap) {
  Fixture f;
  f.go_offline();
  for (int i = 0; i < 5; ++i) {
    const OfflineProbe probe = f.next_probe();
    f.policy.on_probe_result(probe.id, false, f.now);
  }
  ASSERT_EQ(*f.policy.next_wake() - f.now, 60s);
  f.now += 10s;
  f.policy.on_connectivity_signal(f.now);
  EXPECT_EQ(*f.policy.next_wake(), f.now);
  const OfflineProbe probe = f.next_probe();
  // A signal while the probe runs changes nothing; right after its failure, it waits the gap.
  f.policy.on_connectivity_signal(f.now);
  EXPECT_EQ(f.policy.state(), State::probing);
  f.policy.on_probe_result(probe.id, false, f.now);
  f.policy.on_connectivity_signal(f.now);
  EXPECT_EQ(*f.policy.next_wake(), f.now + OfflinePolicy::kSignalGap);
  // Online, a signal does nothing.
  Fixture online;
  online.policy.on_connectivity_signal(online.now);
  EXPECT_FALSE(online.policy.next_wake().has_value());
}

TEST(OfflinePolicy, TheOfflinePageReloadedOrFailingKeepsNoLoop) {
  Fixture f;
  f.go_offline();
  // Reloaded (a renderer that ended, say): still waiting for the same address afterwards.
  EXPECT_EQ(f.navigate(kOffline, true), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::waiting);
  EXPECT_EQ(f.policy.failed_address(), kStart);
  // The offline page itself failing is left as it is.
  EXPECT_EQ(f.navigate(kOffline, false, Status::disconnected), OfflineAction{});
  EXPECT_EQ(f.policy.state(), State::online);
  // A redirect (the same id again) of a failing navigation: the address it was last at counts.
  Fixture r;
  const std::uint64_t id = r.start(kStart);
  r.policy.on_navigation_starting(id, "https://app.example.org/login", r.now);
  EXPECT_EQ(r.complete(id, false, Status::connection_reset).kind, Kind::show_offline_page);
  EXPECT_EQ(r.policy.failed_address(), "https://app.example.org/login");
}

TEST(OfflineProbe, ScriptsCarryTheAddressAsInertText) {
  const std::string script =
      probe_start_script({7, "https://app.example.org/a\"b'c\\d</script>\u2028"});
  EXPECT_NE(script.find("fetch(\"https://app.example.org/a\\u0022b\\u0027c\\u005cd\\u003c/script"
                        "\\u003e\\u00e2\\u0080\\u00a8\""),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("mode: 'no-cors', cache: 'no-store'"), std::string::npos);
  EXPECT_NE(probe_read_script(7).find("get(7)"), std::string::npos);
}

TEST(OfflineProbe, ReadingsAreTheScriptsAnswersOnly) {
  using Outcome = ProbeReading::Outcome;
  struct Case {
    const char* value;
    Outcome outcome;
    bool online;
  };
  const Case cases[] = {
      {"pending", Outcome::pending, false},
      {"reached", Outcome::reached, false},
      {"failed", Outcome::failed, false},
      {"reached,online", Outcome::reached, true},
      {"pending,online", Outcome::pending, true},
      {"failed,online", Outcome::failed, true},
      {"Reached", Outcome::failed, false},
      {"reached ", Outcome::failed, false},
      {"", Outcome::failed, false},
      {"x,online", Outcome::failed, false},
  };
  for (const Case& c : cases) {
    const ProbeReading reading = read_probe_answer(c.value);
    EXPECT_EQ(reading.outcome, c.outcome) << c.value;
    EXPECT_EQ(reading.online_event, c.online) << c.value;
  }
  EXPECT_EQ(read_probe_json("\"reached\"").outcome, Outcome::reached);
  EXPECT_EQ(read_probe_json("\"reached,online\"").online_event, true);
  for (const char* json : {"reached", "{}", "null", "\"reach\\u0065d\"", "\"", "true"}) {
    EXPECT_EQ(read_probe_json(json).outcome, Outcome::failed) << json;
  }
}

}  // namespace
}  // namespace duvrel::shell
