// The frames of the attached sessions and their main-world JavaScript contexts, kept from the
// events that tell of them: which frame a context belongs to (a posted message names only its
// context), each frame's current URL (the message's source), and a frame's current context (where
// a script for that frame runs). Context ids repeat across sessions, so a context is a session and
// an id; frame ids are the browser's own and unique.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "devtools/json.h"

namespace duvrel::devtools {

class FrameMap {
 public:
  struct Context {
    std::string session;
    std::int64_t id = 0;
  };

  // Takes what applies of an event: Runtime.executionContextCreated, ...Destroyed, ...sCleared,
  // Page.frameNavigated, Page.navigatedWithinDocument and Page.frameDetached (a frame moving into
  // a process of its own, "swap", lives on with its URL).
  void on_event(const std::string& session, const std::string& method, const Json& params);
  // The frameTree of a Page.getFrameTree reply: newer than every event before it on the session.
  void on_frame_tree(const Json& tree);
  // The session ended: its contexts went with it.
  void forget_session(const std::string& session);

  std::optional<std::string> frame_of(const std::string& session, std::int64_t context) const;
  std::optional<Context> context_of(const std::string& frame) const;
  // "" when the frame's URL is not known.
  std::string url_of(const std::string& frame) const;
  // The main-world contexts of a session, each with its frame.
  std::vector<std::pair<std::int64_t, std::string>> contexts(const std::string& session) const;

 private:
  void forget_context(const std::string& session, std::int64_t id);

  std::map<std::pair<std::string, std::int64_t>, std::string> context_frames_;
  std::unordered_map<std::string, Context> frame_contexts_;  // the newest per frame
  std::unordered_map<std::string, std::string> frame_urls_;
};

}  // namespace duvrel::devtools
