#include "devtools/frame_map.h"

namespace duvrel::devtools {

void FrameMap::on_event(const std::string& session, const std::string& m, const Json& p) {
  if (m == "Runtime.executionContextCreated") {
    const Json& context = object_member(p, "context");
    const Json& aux = object_member(context, "auxData");
    const std::optional<std::int64_t> id = integer_member(context, "id");
    // Bindings, and so posted messages, exist only in the main world.
    if (!id || !bool_member(aux, "isDefault")) return;
    const std::string frame = string_member(aux, "frameId");
    context_frames_[{session, *id}] = frame;
    frame_contexts_[frame] = Context{session, *id};
  } else if (m == "Runtime.executionContextDestroyed") {
    if (auto id = integer_member(p, "executionContextId")) forget_context(session, *id);
  } else if (m == "Runtime.executionContextsCleared") {
    forget_session(session);
  } else if (m == "Page.frameNavigated") {
    const Json& frame = object_member(p, "frame");
    frame_urls_[string_member(frame, "id")] =
        string_member(frame, "url") + string_member(frame, "urlFragment");
  } else if (m == "Page.navigatedWithinDocument") {
    frame_urls_[string_member(p, "frameId")] = string_member(p, "url");
  } else if (m == "Page.frameDetached") {
    if (string_member(p, "reason") != "swap") frame_urls_.erase(string_member(p, "frameId"));
  }
}

void FrameMap::on_frame_tree(const Json& tree) {
  const Json& frame = object_member(tree, "frame");
  const std::string id = string_member(frame, "id");
  if (!id.empty()) {
    frame_urls_[id] = string_member(frame, "url") + string_member(frame, "urlFragment");
  }
  for (const Json& child : array_member(tree, "childFrames")) on_frame_tree(child);
}

void FrameMap::forget_session(const std::string& session) {
  for (auto it = context_frames_.lower_bound({session, INT64_MIN});
       it != context_frames_.end() && it->first.first == session;) {
    const auto current = frame_contexts_.find(it->second);
    if (current != frame_contexts_.end() && current->second.session == session &&
        current->second.id == it->first.second) {
      frame_contexts_.erase(current);
    }
    it = context_frames_.erase(it);
  }
}

void FrameMap::forget_context(const std::string& session, std::int64_t id) {
  const auto it = context_frames_.find({session, id});
  if (it == context_frames_.end()) return;
  const auto current = frame_contexts_.find(it->second);
  if (current != frame_contexts_.end() && current->second.session == session &&
      current->second.id == id) {
    frame_contexts_.erase(current);
  }
  context_frames_.erase(it);
}

std::optional<std::string> FrameMap::frame_of(const std::string& session,
                                              std::int64_t context) const {
  const auto it = context_frames_.find({session, context});
  if (it == context_frames_.end()) return std::nullopt;
  return it->second;
}

std::optional<FrameMap::Context> FrameMap::context_of(const std::string& frame) const {
  const auto it = frame_contexts_.find(frame);
  if (it == frame_contexts_.end()) return std::nullopt;
  return it->second;
}

std::string FrameMap::url_of(const std::string& frame) const {
  const auto it = frame_urls_.find(frame);
  return it == frame_urls_.end() ? std::string() : it->second;
}

std::vector<std::pair<std::int64_t, std::string>> FrameMap::contexts(
    const std::string& session) const {
  std::vector<std::pair<std::int64_t, std::string>> found;
  for (auto it = context_frames_.lower_bound({session, INT64_MIN});
       it != context_frames_.end() && it->first.first == session; ++it) {
    found.emplace_back(it->first.second, it->second);
  }
  return found;
}

}  // namespace duvrel::devtools
