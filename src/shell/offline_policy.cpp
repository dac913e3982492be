#include "shell/offline_policy.h"

#include <algorithm>
#include <utility>

#include "assets/local_scheme.h"
#include "net/url.h"

namespace duvrel::shell {
namespace {

using Status = net::WebErrorStatus;

std::string origin_of(std::string_view address) {
  auto url = net::Url::parse(address);
  return url ? url->origin() : std::string();
}

// The address as the URL parser serialises it (what the engine reports and navigates to), or
// empty when it is no URL.
std::string normalised(std::string_view address) {
  auto url = net::Url::parse(address);
  return url ? url->href() : std::string();
}

OfflineAction act(OfflineAction::Kind kind, std::string address) {
  return OfflineAction{kind, std::move(address)};
}

}  // namespace

bool is_connectivity_failure(net::WebErrorStatus status) {
  switch (status) {
    case Status::disconnected:
    case Status::cannot_connect:
    case Status::host_name_not_resolved:
    case Status::timeout:
    case Status::server_unreachable:
    case Status::connection_aborted:
    case Status::connection_reset:
      return true;
    // The user must see these, or they are no failure at all.
    case Status::unknown:
    case Status::certificate_common_name_is_incorrect:
    case Status::certificate_expired:
    case Status::client_certificate_contains_errors:
    case Status::certificate_revoked:
    case Status::certificate_is_invalid:
    case Status::error_http_invalid_server_response:
    case Status::operation_canceled:
    case Status::redirect_failed:
    case Status::unexpected_error:
    case Status::valid_authentication_credentials_required:
    case Status::valid_proxy_authentication_required:
      return false;
  }
  return false;
}

OfflinePolicy::OfflinePolicy(std::string_view service_address, std::string offline_page)
    : service_origin_(origin_of(service_address)),
      offline_origin_(origin_of(offline_page)),
      offline_page_(std::move(offline_page)) {}

OfflinePolicy::OfflinePolicy(std::string_view service_address)
    : OfflinePolicy(service_address, std::string(assets::kLocalOriginAddress) + "/") {}

bool OfflinePolicy::is_service(std::string_view address) const {
  const std::string origin = origin_of(address);
  return !origin.empty() && origin != "null" && origin == service_origin_;
}

// Every address of the local origin answers the offline page.
bool OfflinePolicy::is_offline_page(std::string_view address) const {
  const std::string origin = origin_of(address);
  return !origin.empty() && origin != "null" && origin == offline_origin_;
}

void OfflinePolicy::schedule(Clock::time_point from) {
  state_ = State::waiting;
  next_probe_ = from + delay_;
}

void OfflinePolicy::probe_failed(Clock::time_point now) {
  last_probe_end_ = now;
  delay_ = std::min(delay_ * 2, kMaxDelay);
  schedule(now);
}

void OfflinePolicy::on_navigation_starting(std::uint64_t id, std::string_view address,
                                           Clock::time_point) {
  // Only navigations still under way are kept; an engine that never completes some cannot grow
  // this without bound.
  if (navigations_.size() >= 16 && navigations_.count(id) == 0) navigations_.clear();
  navigations_[id] = std::string(address);
  if (own_navigation_ == id) return;  // a redirect of the policy's own navigation
  const bool episode =
      state_ == State::showing || state_ == State::waiting || state_ == State::probing;
  if (episode && is_offline_page(address)) {
    // The offline page asked for, or shown again (a reload): the return stays pending.
    state_ = State::showing;
    own_navigation_ = id;
    return;
  }
  if (state_ == State::returning && !own_navigation_ && normalised(address) == failed_) {
    own_navigation_ = id;
    return;
  }
  // The user's or the page's own navigation: whatever was pending is given up.
  if (state_ != State::online) {
    state_ = State::online;
    failed_.clear();
  }
  own_navigation_.reset();
}

OfflineAction OfflinePolicy::on_navigation_completed(std::uint64_t id, bool success,
                                                     net::WebErrorStatus status,
                                                     Clock::time_point now) {
  const auto found = navigations_.find(id);
  if (found == navigations_.end()) return {};  // never seen starting: nothing to judge it by
  const std::string address = std::move(found->second);
  navigations_.erase(found);
  const bool offline_failure = !success && is_connectivity_failure(status) && is_service(address);

  if (own_navigation_ == id) {
    own_navigation_.reset();
    if (state_ == State::showing) {
      if (success) {
        schedule(now);
      } else {
        // The offline page itself did not load: leave the web view as it is, never retry it.
        state_ = State::online;
        failed_.clear();
      }
      return {};
    }
    if (state_ == State::returning) {
      if (offline_failure) {
        // Reached, yet the navigation failed: the offline page again, and the next probe waits
        // longer, as after a failed probe.
        delay_ = std::min(delay_ * 2, kMaxDelay);
        state_ = State::showing;
        return act(OfflineAction::Kind::show_offline_page, offline_page_);
      }
      state_ = State::online;
      failed_.clear();
      if (success) delay_ = kFirstDelay;
      return {};
    }
  }

  if (success) {
    if (is_service(address)) delay_ = kFirstDelay;
    return {};
  }
  if (!offline_failure) return {};
  failed_ = normalised(address);
  state_ = State::showing;
  own_navigation_.reset();
  return act(OfflineAction::Kind::show_offline_page, offline_page_);
}

std::optional<OfflineProbe> OfflinePolicy::probe_due(Clock::time_point now) {
  if (state_ == State::probing && now - probe_started_ >= kProbeTimeout) probe_failed(now);
  if (state_ != State::waiting || now < next_probe_) return std::nullopt;
  state_ = State::probing;
  probe_started_ = now;
  return OfflineProbe{++probe_id_, failed_};
}

std::optional<OfflinePolicy::Clock::time_point> OfflinePolicy::next_wake() const {
  if (state_ == State::waiting) return next_probe_;
  if (state_ == State::probing) return probe_started_ + kProbeTimeout;
  return std::nullopt;
}

OfflineAction OfflinePolicy::on_probe_result(std::uint64_t id, bool reached,
                                             Clock::time_point now) {
  if (state_ != State::probing || id != probe_id_) return {};
  if (!reached) {
    probe_failed(now);
    return {};
  }
  last_probe_end_ = now;
  state_ = State::returning;
  own_navigation_.reset();
  return act(OfflineAction::Kind::go_back, failed_);
}

void OfflinePolicy::on_connectivity_signal(Clock::time_point now) {
  if (state_ != State::waiting) return;
  next_probe_ = std::min(next_probe_, std::max(now, last_probe_end_ + kSignalGap));
}

}  // namespace duvrel::shell
