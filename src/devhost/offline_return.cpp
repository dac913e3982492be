#include "devhost/offline_return.h"

#include <memory>
#include <utility>

#include "devtools/net_errors.h"
#include "shell/offline_probe.h"

namespace duvrel::devhost {
namespace {

using devtools::member;
using devtools::object_member;
using devtools::string_member;

// How often a running probe is read.
constexpr auto kReadInterval = std::chrono::milliseconds(250);
// Loader ids kept at once; more means some navigations ended unseen.
constexpr std::size_t kMaxFollowed = 64;

}  // namespace

OfflineReturn::OfflineReturn(Host& host, const Host::FirstPage& page,
                             const std::string& start_address,
                             std::function<void(const std::string&)> notice)
    : host_(host),
      session_(page.session),
      frame_id_(page.target_id),
      policy_(start_address),
      notice_(std::move(notice)) {
  host_.send(session_, "Network.enable", Json{{"maxPostDataSize", 0}});
  observer_ = host_.add_event_observer([this](const Event& event) { on_event(event); });
  if (!page.load_error.empty()) {
    // The first navigation ended before anything here could watch it.
    const auto now = Clock::now();
    const std::uint64_t id = next_id_++;
    policy_.on_navigation_starting(id, start_address, now);
    act(policy_.on_navigation_completed(id, false, devtools::web_error_status_of(page.load_error),
                                        now));
  }
}

OfflineReturn::~OfflineReturn() {
  host_.remove_event_observer(observer_);
  *alive_ = false;
}

std::uint64_t OfflineReturn::id_of(const std::string& loader) {
  if (const auto found = ids_.find(loader); found != ids_.end()) return found->second;
  if (ids_.size() >= kMaxFollowed) ids_.clear();
  return ids_[loader] = next_id_++;
}

void OfflineReturn::on_event(const Event& event) {
  if (event.session != session_) return;
  const Json& p = event.params;
  const auto now = Clock::now();
  if (event.method == "Network.requestWillBeSent") {
    // A top document's request carries its document's loader id; a redirect comes again with it.
    const std::string request = string_member(p, "requestId");
    if (string_member(p, "type") != "Document" || string_member(p, "frameId") != frame_id_ ||
        request != string_member(p, "loaderId")) {
      return;
    }
    const Json& r = object_member(p, "request");
    policy_.on_navigation_starting(id_of(request),
                                   string_member(r, "url") + string_member(r, "urlFragment"), now);
  } else if (event.method == "Network.loadingFailed") {
    const auto found = ids_.find(string_member(p, "requestId"));
    if (found == ids_.end()) return;
    const std::uint64_t id = found->second;
    ids_.erase(found);
    act(policy_.on_navigation_completed(
        id, false, devtools::web_error_status_of(string_member(p, "errorText")), now));
  } else if (event.method == "Page.frameNavigated") {
    const Json& frame = object_member(p, "frame");
    if (member(frame, "parentId") != nullptr) return;
    // The engine's error page is the failure's, told by loadingFailed.
    if (string_member(frame, "url").rfind("chrome-error:", 0) == 0) return;
    const auto found = ids_.find(string_member(frame, "loaderId"));
    if (found == ids_.end()) return;
    const std::uint64_t id = found->second;
    ids_.erase(found);
    const bool showing = policy_.state() == shell::OfflinePolicy::State::showing;
    act(policy_.on_navigation_completed(id, true, net::WebErrorStatus::unknown, now));
    if (showing && policy_.state() == shell::OfflinePolicy::State::waiting && notice_)
      notice_("offline: the offline page is shown (" + string_member(frame, "url") + ")");
  }
}

void OfflineReturn::act(const shell::OfflineAction& action) {
  using Kind = shell::OfflineAction::Kind;
  if (action.kind == Kind::nothing) return;
  if (notice_) {
    notice_(action.kind == Kind::show_offline_page
                ? "offline: " + policy_.failed_address() + " cannot be reached; showing " +
                      action.address
                : "offline: " + action.address + " answers again; going back");
  }
  host_.send(session_, "Page.navigate", Json{{"url", action.address}});
}

void OfflineReturn::tick() {
  const auto now = Clock::now();
  if (auto probe = policy_.probe_due(now)) {
    probe_ = probe->id;
    if (notice_) notice_("offline: probe " + std::to_string(probe->id) + " of " + probe->address);
    host_.send(session_, "Runtime.evaluate",
               Json{{"expression", shell::probe_start_script(*probe)}, {"returnByValue", true}});
    next_read_ = now + kReadInterval;
    return;
  }
  using State = shell::OfflinePolicy::State;
  if (policy_.state() != State::probing) probe_.reset();
  // Between probes the document is read too: its `online` event brings the next one forward.
  const bool offline_page = policy_.state() == State::waiting || policy_.state() == State::probing;
  if (offline_page && !reading_ && now >= next_read_) read_probe(probe_.value_or(0));
}

void OfflineReturn::read_probe(std::uint64_t id) {
  reading_ = true;
  host_.send(
      session_, "Runtime.evaluate",
      Json{{"expression", shell::probe_read_script(id)}, {"returnByValue", true}},
      [this, id, alive = alive_](const Json& reply) {
        if (!*alive) return;
        reading_ = false;
        const auto now = Clock::now();
        next_read_ = now + kReadInterval;
        const Json& value = object_member(object_member(reply, "result"), "result");
        const Json* text = member(value, "value");
        const shell::ProbeReading reading = shell::read_probe_answer(
            text != nullptr && text->is_string() ? text->get<std::string>() : "");
        if (reading.online_event) policy_.on_connectivity_signal(now);
        if (id == 0 || probe_ != id || reading.outcome == shell::ProbeReading::Outcome::pending) {
          return;
        }
        probe_.reset();
        const bool reached = reading.outcome == shell::ProbeReading::Outcome::reached;
        if (notice_) {
          notice_("offline: probe " + std::to_string(id) +
                  (reached ? " reached the service" : " failed"));
        }
        act(policy_.on_probe_result(id, reached, now));
      });
}

}  // namespace duvrel::devhost
