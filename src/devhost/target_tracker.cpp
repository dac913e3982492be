#include "devhost/target_tracker.h"

#include <utility>

namespace duvrel::devhost {

void TargetTracker::attach(const std::string& session, const std::string& parent,
                           std::string target_id, std::string type) {
  Session& s = sessions_[session];
  s.target_id = std::move(target_id);
  s.type = std::move(type);
  s.parent = parent;
  s.attach_order = ++attach_count_;
  s.ready = false;
}

void TargetTracker::mark_ready(const std::string& session) {
  if (auto it = sessions_.find(session); it != sessions_.end()) it->second.ready = true;
}

void TargetTracker::detach(const std::string& session) {
  sessions_.erase(session);
  refused_sessions_.erase(session);
}

bool TargetTracker::contains(std::string_view session) const {
  return sessions_.contains(std::string(session));
}

const TargetTracker::Session* TargetTracker::find(std::string_view session) const {
  const auto it = sessions_.find(std::string(session));
  return it == sessions_.end() ? nullptr : &it->second;
}

std::optional<std::string> TargetTracker::ready_session(std::string_view target_id) const {
  for (const auto& [id, session] : sessions_) {
    if (session.target_id == target_id && session.ready) return id;
  }
  return std::nullopt;
}

std::optional<std::string> TargetTracker::first_page_session() const {
  const std::string* best = nullptr;
  std::uint64_t best_order = 0;
  for (const auto& [id, session] : sessions_) {
    if (session.type != "page" || !session.parent.empty() || !session.ready) continue;
    if (best == nullptr || session.attach_order < best_order) {
      best = &id;
      best_order = session.attach_order;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::vector<std::string> TargetTracker::children(std::string_view session) const {
  std::vector<std::string> found;
  for (const auto& [id, s] : sessions_) {
    if (s.parent == session) found.push_back(id);
  }
  return found;
}

bool TargetTracker::in_tree(std::string_view session, std::string_view root) const {
  std::string current(session);
  // Bounded by the number of sessions, in case a parent link ever loops.
  for (std::size_t steps = 0; steps <= sessions_.size(); ++steps) {
    if (current == root) return true;
    const auto it = sessions_.find(current);
    if (it == sessions_.end() || it->second.parent.empty()) return false;
    current = it->second.parent;
  }
  return false;
}

void TargetTracker::refuse(const std::string& target_id, const std::string& session) {
  ++refused_windows_;
  refused_targets_.insert(target_id);
  refused_sessions_.insert(session);
}

bool TargetTracker::refused_target(std::string_view target_id) const {
  return refused_targets_.contains(std::string(target_id));
}

bool TargetTracker::refused_session(std::string_view session) const {
  return refused_sessions_.contains(std::string(session));
}

}  // namespace duvrel::devhost
