// DevTools commands and events over the relay, on the UI thread: a command's reply handler and
// every event run there, through the thread's messages, like WebView2's own callbacks. What is
// said and read is the DevTools layer's (devtools/commands.h); this is only the transport.
#pragma once

#include <cstdint>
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

  // How the browser ended, as the companion reported it before closing the line; nothing known
  // when the line broke without that report (the companion itself went).
  struct BrowserExit {
    bool reported = false;
    std::int64_t exit_code = 0;
    std::int64_t signal = 0;  // the signal that ended it, 0 when it exited
  };
  using ClosedHandler = std::function<void(const BrowserExit&)>;

  DevTools(std::unique_ptr<RelayLink> link, EventHandler on_event, ClosedHandler on_closed);
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // `session` empty: the browser itself.
  void send(const std::string& session, const std::string& method, Json params = Json::object(),
            Reply on_reply = {});
  // A message for the companion itself (its first member "relay"), not for the browser.
  void to_relay(const Json& message);
  bool connected() const { return connected_; }
  // Whether the renderer behind `session` has gone and the page is not back yet: work sent
  // there now would wait until a reload.
  bool crashed(const std::string& session) const { return commands_.crashed(session); }
  unsigned long browser_pid() const { return link_->browser_pid(); }
  // Whether the companion just said that a renderer ran out of memory (Chromium on Linux reports
  // such a renderer's end as a plain crash); asking forgets it.
  bool take_out_of_memory();
  double browser_scale() const { return link_->browser_scale(); }

 private:
  void receive(const std::string& text);

  std::unique_ptr<RelayLink> link_;
  EventHandler on_event_;
  ClosedHandler on_closed_;
  BrowserExit exit_;
  ULONGLONG out_of_memory_at_ = 0;  // GetTickCount64 when last told, 0: not since asked
  devtools::Commands commands_;
  bool connected_ = true;
};

}  // namespace duvrel::chromium_runtime
