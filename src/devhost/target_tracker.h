// Which DevTools sessions the development host has attached, to which targets, in which order and
// below which parent, and which targets it refused (windows a page asked for). Plain bookkeeping:
// it sends nothing, so the host decides what an attach or a detach means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace duvrel::devhost {

class TargetTracker {
 public:
  struct Session {
    std::string target_id;
    std::string type;
    std::string parent;  // "" for targets attached to the browser session
    std::uint64_t attach_order = 0;
    bool ready = false;  // its document scripts are in place and it runs
  };

  // A session attached below `parent` ("" for the browser's own).
  void attach(const std::string& session, const std::string& parent, std::string target_id,
              std::string type);
  void mark_ready(const std::string& session);
  // The session detached: it and its refusal are forgotten.
  void detach(const std::string& session);

  bool contains(std::string_view session) const;
  const Session* find(std::string_view session) const;
  // The session of an attached target once it is ready.
  std::optional<std::string> ready_session(std::string_view target_id) const;
  // The earliest attached top-level page that is ready.
  std::optional<std::string> first_page_session() const;
  // The sessions attached directly below `session`.
  std::vector<std::string> children(std::string_view session) const;
  // Whether `session` is `root` or attached (transitively) below it.
  bool in_tree(std::string_view session, std::string_view root) const;

  // A window a page asked for: its requests are failed and it is closed.
  void refuse(const std::string& target_id, const std::string& session);
  bool refused_target(std::string_view target_id) const;
  bool refused_session(std::string_view session) const;
  int refused_windows() const { return refused_windows_; }

 private:
  std::unordered_map<std::string, Session> sessions_;
  std::uint64_t attach_count_ = 0;
  int refused_windows_ = 0;
  std::unordered_set<std::string> refused_targets_;
  std::unordered_set<std::string> refused_sessions_;  // until they detach
};

}  // namespace duvrel::devhost
