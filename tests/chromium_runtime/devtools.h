// DevTools commands and events over the relay, on the UI thread: a command's reply handler and
// every event run there, through the thread's messages, like WebView2's own callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "relay_link.h"

namespace duvrel::chromium_runtime {

using Json = nlohmann::json;

class DevTools {
 public:
  // `error` is empty on success.
  using Reply = std::function<void(const Json& result, const std::string& error)>;
  using EventHandler = std::function<void(const std::string& session, const std::string& method,
                                          const Json& params)>;

  DevTools(std::unique_ptr<RelayLink> link, EventHandler on_event, std::function<void()> on_closed);
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // `session` empty: the browser itself.
  void send(const std::string& session, const std::string& method, Json params = Json::object(),
            Reply on_reply = {});
  bool connected() const { return connected_; }
  unsigned long browser_pid() const { return link_->browser_pid(); }

 private:
  void receive(const std::string& text);
  void dispatch(const std::string& text);

  std::unique_ptr<RelayLink> link_;
  EventHandler on_event_;
  std::function<void()> on_closed_;
  std::int64_t next_id_ = 1;
  std::unordered_map<std::int64_t, Reply> waiting_;
  bool connected_ = true;
};

}  // namespace duvrel::chromium_runtime
