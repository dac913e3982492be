#include "devtools/commands.h"

#include <utility>
#include <vector>

namespace duvrel::devtools {
namespace {

Json failure(std::int64_t id, std::string_view why) {
  return Json{{"id", id}, {"error", Json{{"message", why}}}};
}

// Handlers may send commands of their own: they run only after the table is settled.
void run_failed(std::vector<std::pair<std::int64_t, Commands::ReplyHandler>> failed,
                std::string_view why) {
  for (auto& [id, handler] : failed) handler(failure(id, why));
}

}  // namespace

Commands::Outgoing Commands::command(std::string_view session, std::string_view method, Json params,
                                     ReplyHandler on_reply) {
  const std::int64_t id = next_id_++;
  Json message = Json::object();
  message["id"] = id;
  message["method"] = method;
  message["params"] = std::move(params);
  if (!session.empty()) message["sessionId"] = session;
  if (on_reply) waiting_.emplace(id, Waiting{std::string(session), std::move(on_reply)});
  return Outgoing{id, to_wire(message)};
}

std::optional<Event> Commands::receive(std::string_view text) {
  return receive_parsed(parse_json(text));
}

std::optional<Event> Commands::receive_owned(std::string&& text) {
  std::optional<Json> message = parse_json(text);
  std::string().swap(text);
  return receive_parsed(std::move(message));
}

std::optional<Event> Commands::receive_parsed(std::optional<Json> message) {
  if (!message || !message->is_object()) return std::nullopt;
  if (const std::optional<std::int64_t> id = integer_member(*message, "id")) {
    const auto it = waiting_.find(*id);
    if (it == waiting_.end()) return std::nullopt;
    ReplyHandler handler = std::move(it->second.on_reply);
    waiting_.erase(it);
    handler(*message);
    return std::nullopt;
  }
  Event event{string_member(*message, "sessionId"), string_member(*message, "method"),
              Json::object()};
  // Moved, not copied: a message's parameters may be megabytes.
  if (auto params = message->find("params"); params != message->end() && params->is_object()) {
    event.params = std::move(*params);
  }
  if (event.method.empty()) return std::nullopt;
  // A crashed target never answers what it was sent; an ended session cannot.
  if (event.method == "Inspector.targetCrashed" && !event.session.empty()) {
    crashed_.insert(event.session);
    fail_session(event.session, "the target crashed");
  } else if (event.method == "Inspector.targetReloadedAfterCrash") {
    crashed_.erase(event.session);
  } else if (event.method == "Target.detachedFromTarget") {
    const std::string child = string_member(event.params, "sessionId");
    crashed_.erase(child);
    if (!child.empty()) fail_session(child, "the target is gone");
  }
  return event;
}

void Commands::fail_session(const std::string& session, std::string_view why) {
  std::vector<std::pair<std::int64_t, ReplyHandler>> failed;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->second.session == session) {
      failed.emplace_back(it->first, std::move(it->second.on_reply));
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  run_failed(std::move(failed), why);
}

void Commands::fail_all(std::string_view why) {
  std::vector<std::pair<std::int64_t, ReplyHandler>> failed;
  for (auto& [id, waiting] : waiting_) failed.emplace_back(id, std::move(waiting.on_reply));
  waiting_.clear();
  run_failed(std::move(failed), why);
}

std::optional<std::string> reply_error(const Json& reply) {
  const Json* error = member(reply, "error");
  if (error == nullptr) return std::nullopt;
  const std::string message = string_member(*error, "message");
  return message.empty() ? std::string("error") : message;
}

}  // namespace duvrel::devtools
