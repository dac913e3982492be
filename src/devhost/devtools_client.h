// One connection to a browser over the DevTools pipe: commands with ids and reply handlers,
// events to one handler, and the poll loop that also runs work posted from other threads. All of
// it runs on the thread that calls pump(); only the mailbox may be used from elsewhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "devhost/browser_process.h"
#include "devhost/mailbox.h"
#include "devhost/message_pipe.h"
#include "devtools/commands.h"
#include "devtools/json.h"

namespace duvrel::devhost {

using devtools::Event;
using devtools::Json;

class DevToolsClient {
 public:
  // Gets the whole reply message: {"id", "result"} or {"id", "error"}; a command whose target
  // crashed or went away, or sent before the browser went, gets an error.
  using ReplyHandler = devtools::Commands::ReplyHandler;
  using EventHandler = std::function<void(const Event&)>;

  static Result<std::unique_ptr<DevToolsClient>> launch(const LaunchOptions& options);
  // Ends the browser.
  ~DevToolsClient();

  // Queues a command on a session ("" = the browser). The reply handler runs from pump().
  // Returns the command's id (0 when the browser is gone; the handler then never runs).
  std::int64_t send(std::string_view session, std::string_view method, Json params = Json::object(),
                    ReplyHandler on_reply = {});
  void set_event_handler(EventHandler handler) { on_event_ = std::move(handler); }

  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }

  // Waits up to `wait` for input (or a post), then handles all of it. False once the browser
  // is gone; it never comes back. A call from inside a handler returns at once.
  bool pump(std::chrono::milliseconds wait);
  bool connected() const { return connected_; }

  // Sends a command and pumps until its reply, the browser's end or the timeout. The result
  // object, or the protocol's error message. Not for use inside handlers (they run from pump).
  Result<Json> call(std::string_view session, std::string_view method, Json params,
                    std::chrono::milliseconds timeout);

  pid_t browser_pid() const { return process_->pid(); }
  const BrowserProcess& process() const { return *process_; }
  // How the browser ended, waiting up to `patience` for it to end; nothing if it has not.
  std::optional<BrowserProcess::ExitStatus> browser_exit(std::chrono::milliseconds patience);
  // Asks the browser to quit and waits up to `grace`, then kills it.
  void shutdown(std::chrono::milliseconds grace);

 private:
  DevToolsClient(std::unique_ptr<BrowserProcess> process, std::shared_ptr<Mailbox> mailbox);
  void dispatch(std::string&& text);
  void disconnect();

  std::unique_ptr<BrowserProcess> process_;
  std::shared_ptr<Mailbox> mailbox_;
  MessagePipe pipe_;
  bool connected_ = true;
  bool in_pump_ = false;
  devtools::Commands commands_;
  EventHandler on_event_;
};

}  // namespace duvrel::devhost
