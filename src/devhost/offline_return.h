// duvrel-devhost's offline page, by the program's offline policy (shell/offline_policy.h): a
// top-level navigation of the service that fails for want of a connection shows the offline page
// of the local origin, probes run in it on the policy's schedule, and the failed address is loaded
// again once one is reached.
//
// Navigations are read from the page's Network events: a top document's request (its id is the
// document's loader id) starts one, redirects start it again, its failure ends it unsuccessfully
// and the new document's commit ends it successfully.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "devhost/host.h"
#include "shell/offline_policy.h"

namespace duvrel::devhost {

class OfflineReturn {
 public:
  using Clock = shell::OfflinePolicy::Clock;
  // Follows the page of `page` from now on; the first navigation, already over, is judged by
  // its load error. `start_address` names the service. `notice` tells of what it does.
  OfflineReturn(Host& host, const Host::FirstPage& page, const std::string& start_address,
                std::function<void(const std::string&)> notice);
  ~OfflineReturn();
  OfflineReturn(const OfflineReturn&) = delete;
  OfflineReturn& operator=(const OfflineReturn&) = delete;

  // Starts and reads probes as they fall due; call it every round of the loop.
  void tick();

  const shell::OfflinePolicy& policy() const { return policy_; }

 private:
  void on_event(const Event& event);
  std::uint64_t id_of(const std::string& loader);
  void act(const shell::OfflineAction& action);
  // Reads probe `id` (0: none, only the document's `online` events).
  void read_probe(std::uint64_t id);

  Host& host_;
  std::string session_;
  std::string frame_id_;  // the top frame's (the page target's id)
  shell::OfflinePolicy policy_;
  std::function<void(const std::string&)> notice_;
  int observer_ = 0;
  std::unordered_map<std::string, std::uint64_t> ids_;  // loader id -> navigation id
  std::uint64_t next_id_ = 1;
  std::optional<std::uint64_t> probe_;  // the probe running
  bool reading_ = false;                // a reading is on its way back
  Clock::time_point next_read_{};
  // Replies that come after this is gone find it false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace duvrel::devhost
