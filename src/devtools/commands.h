// The DevTools conversation without its transport: commands get ids and wait in a table for their
// replies; what the browser sends is read (never throwing) and is either a reply, handed to the
// command's handler, or an event, handed back to the caller. A command never waits for ever: when
// its target crashes or its session ends (Inspector.targetCrashed, Target.detachedFromTarget) the
// commands sent on that session are failed, and fail_all() fails the rest when the browser goes.
// A crashed session stays crashed until Inspector.targetReloadedAfterCrash: what is sent to its
// renderer meanwhile waits for the reload (Page.reload and Page.navigate, which the browser
// answers, are what brings it back), so callers ask crashed() before sending such work.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "devtools/json.h"

namespace duvrel::devtools {

struct Event {
  std::string session;  // empty for the browser session
  std::string method;
  Json params;
};

class Commands {
 public:
  // Gets the whole reply: {"id", "result"} or {"id", "error": {"message"}}. A command failed here
  // gets an error of the second form.
  using ReplyHandler = std::function<void(const Json& reply)>;

  struct Outgoing {
    std::int64_t id = 0;
    std::string text;  // the message for the wire
  };
  // A command on `session` ("" = the browser). The handler, if any, waits for the reply.
  Outgoing command(std::string_view session, std::string_view method, Json params,
                   ReplyHandler on_reply = {});

  // One message from the browser: a reply runs its handler (an unknown id is dropped), an event
  // comes back. Text that is not a protocol message gives nothing.
  std::optional<Event> receive(std::string_view text);
  // The same, freeing the text once it is read (a long message is not kept twice while it is
  // handled).
  std::optional<Event> receive_owned(std::string&& text);

  // Drops a command's handler without running it (its caller stopped waiting).
  void forget(std::int64_t id) { waiting_.erase(id); }
  // Fails every waiting command with `why`: the browser is gone.
  void fail_all(std::string_view why);
  // Drops every handler without running it: what they refer to is going.
  void clear() { waiting_.clear(); }
  std::size_t waiting() const { return waiting_.size(); }
  // Whether the renderer behind `session` has gone and the page has not been brought back yet.
  bool crashed(std::string_view session) const { return crashed_.count(std::string(session)) != 0; }

 private:
  struct Waiting {
    std::string session;
    ReplyHandler on_reply;
  };
  void fail_session(const std::string& session, std::string_view why);
  std::optional<Event> receive_parsed(std::optional<Json> message);

  std::int64_t next_id_ = 1;
  std::unordered_map<std::int64_t, Waiting> waiting_;
  std::unordered_set<std::string> crashed_;
};

// The reply's error message, or nothing when it succeeded.
std::optional<std::string> reply_error(const Json& reply);

}  // namespace duvrel::devtools
