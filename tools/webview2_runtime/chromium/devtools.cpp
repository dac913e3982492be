#include "devtools.h"

#include <utility>

#include "webview2_runtime/objects/standin.h"

namespace duvrel::chromium_runtime {

constexpr char kBrowserGone[] = "the browser is gone";

DevTools::DevTools(std::unique_ptr<RelayLink> link, EventHandler on_event, ClosedHandler on_closed)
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
          commands_.fail_all(kBrowserGone);
          if (on_closed_) on_closed_(exit_);
        });
      });
}

void DevTools::send(const std::string& session, const std::string& method, Json params,
                    Reply on_reply) {
  devtools::Commands::ReplyHandler handler;
  if (on_reply) {
    handler = [on_reply](const Json& reply) {
      if (const std::optional<std::string> error = devtools::reply_error(reply)) {
        on_reply(Json::object(), *error);
      } else {
        on_reply(devtools::object_member(reply, "result"), "");
      }
    };
  }
  if (!connected_) {
    if (on_reply) standin::post([on_reply] { on_reply(Json::object(), kBrowserGone); });
    return;
  }
  devtools::Commands::Outgoing command =
      commands_.command(session, method, std::move(params), std::move(handler));
  if (!link_->send(command.text)) {
    commands_.forget(command.id);
    if (on_reply) standin::post([on_reply] { on_reply(Json::object(), kBrowserGone); });
  }
}

bool DevTools::take_out_of_memory() {
  // The renderer's words come just before the crash the browser reports for it.
  constexpr ULONGLONG kCrashFollowsWithinMs = 5000;
  const bool recent =
      out_of_memory_at_ != 0 && GetTickCount64() - out_of_memory_at_ < kCrashFollowsWithinMs;
  out_of_memory_at_ = 0;
  return recent;
}

void DevTools::to_relay(const Json& message) {
  if (connected_) link_->send(devtools::to_wire(message));
}

void DevTools::receive(const std::string& text) {
  // The companion's own last word is short and names itself; DevTools messages never do.
  if (text.size() < 256 && text.find("\"relay\"") != std::string::npos) {
    const std::optional<Json> message = devtools::parse_json(text);
    const std::string relay = message ? devtools::string_member(*message, "relay") : "";
    if (relay == "browserExited") {
      exit_.reported = true;
      exit_.exit_code = devtools::integer_member(*message, "exitCode").value_or(0);
      exit_.signal = devtools::integer_member(*message, "signal").value_or(0);
      return;
    }
    if (relay == "outOfMemory") {
      out_of_memory_at_ = GetTickCount64();
      return;
    }
  }
  // The layer reads without throwing: an odd member reads as missing, an odd string as U+FFFD.
  if (std::optional<devtools::Event> event = commands_.receive(text)) {
    on_event_(event->session, event->method, event->params);
  }
}

}  // namespace duvrel::chromium_runtime
