/*
 * Carries DevTools commands and events between the engine and the browser as JSON text. send()
 * numbers a command and keeps its reply handler in waiting_; text arriving on the link's reading
 * thread is posted to the UI thread, where receive() catches what dispatch() throws. dispatch()
 * matches replies to waiting_ by id and hands messages with a method to on_event_. Both link
 * callbacks only post, so the reading thread itself does not touch waiting_ or connected_.
 */
#include "devtools.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "../standin/standin.h"

namespace duvrel::chromium_runtime {

DevTools::DevTools(std::unique_ptr<RelayLink> link, EventHandler on_event,
                   std::function<void()> on_closed)
    : link_(std::move(link)), on_event_(std::move(on_event)), on_closed_(std::move(on_closed)) {
  // The runtime lives until the process ends, so the reading thread's tasks may name `this`.
  link_->start_reading(
      [this](std::string text) {
        standin::post([this, text = std::move(text)] { receive(text); });
      },
      [this] {
        standin::post([this] {
          connected_ = false;
          // Commands still waiting will never be answered.
          auto waiting = std::exchange(waiting_, {});
          // connected_ is already false and the map swapped out, so a handler that calls send()
          // here gets an error reply posted and cannot change the map being walked.
          for (auto& [id, reply] : waiting) {
            if (reply) reply(Json::object(), "the browser is gone");
          }
          if (on_closed_) on_closed_();
        });
      });
}

void DevTools::send(const std::string& session, const std::string& method, Json params,
                    Reply on_reply) {
  const std::int64_t id = next_id_++;
  Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  // The replace handler turns invalid UTF-8 into U+FFFD, where dump()'s default would throw.
  if (!connected_ || !link_->send(message.dump(-1, ' ', false, Json::error_handler_t::replace))) {
    if (on_reply) standin::post([on_reply] { on_reply(Json::object(), "the browser is gone"); });
    return;
  }
  if (on_reply) waiting_.emplace(id, std::move(on_reply));
}

void DevTools::receive(const std::string& text) {
  // Nothing the browser sends may take the program down with it.
  try {
    dispatch(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chromium runtime: a DevTools message was not understood: %s\n", e.what());
  }
}

void DevTools::dispatch(const std::string& text) {
  Json message = Json::parse(text, nullptr, false);
  // Parsing is told not to throw: broken text gives a discarded value, which is no object and is
  // dropped here.
  if (!message.is_object()) return;
  const std::string session = message.value("sessionId", "");
  if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    auto it = waiting_.find(id->get<std::int64_t>());
    // Answers to commands sent without a reply handler end here.
    if (it == waiting_.end()) return;
    // Taken out of the map before the call, as the handler may send() again and the insertion
    // could invalidate the iterator.
    Reply reply = std::move(it->second);
    waiting_.erase(it);
    if (auto error = message.find("error"); error != message.end()) {
      reply(Json::object(), error->value("message", std::string("error")));
    } else {
      reply(message.value("result", Json::object()), "");
    }
    return;
  }
  if (auto method = message.find("method"); method != message.end() && method->is_string()) {
    on_event_(session, method->get<std::string>(), message.value("params", Json::object()));
  }
}

}  // namespace duvrel::chromium_runtime
