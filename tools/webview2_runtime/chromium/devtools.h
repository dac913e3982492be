// DevTools commands and events over the relay, on the UI thread: a command's reply handler and
// every event run there, through the thread's messages, like WebView2's own callbacks. What is
// said and read is the DevTools layer's (devtools/commands.h); this is only the transport.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devtools/commands.h"
#include "devtools/json.h"
#include "relay_link.h"

namespace duvrel::chromium_runtime {

using devtools::Json;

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
  // A message for the companion itself (its first member "relay"), not for the browser.
  void to_relay(const Json& message);
  bool connected() const { return connected_; }
  unsigned long browser_pid() const { return link_->browser_pid(); }
  double browser_scale() const { return link_->browser_scale(); }

 private:
  void receive(const std::string& text);

  std::unique_ptr<RelayLink> link_;
  EventHandler on_event_;
  std::function<void()> on_closed_;
  devtools::Commands commands_;
  bool connected_ = true;
};

}  // namespace duvrel::chromium_runtime
