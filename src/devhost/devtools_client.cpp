#include "devhost/devtools_client.h"

#include <malloc.h>
#include <poll.h>

#include <cerrno>
#include <vector>

namespace duvrel::devhost {
namespace {
constexpr std::size_t kLongMessage = std::size_t{1} << 20;
}  // namespace

Result<std::unique_ptr<DevToolsClient>> DevToolsClient::launch(const LaunchOptions& options) {
  auto mailbox = Mailbox::create();
  if (!mailbox) return mailbox.error();
  auto process = BrowserProcess::launch(options);
  if (!process) return process.error();
  return std::unique_ptr<DevToolsClient>(
      new DevToolsClient(std::move(process.value()), std::move(mailbox.value())));
}

DevToolsClient::DevToolsClient(std::unique_ptr<BrowserProcess> process,
                               std::shared_ptr<Mailbox> mailbox)
    : process_(std::move(process)),
      mailbox_(std::move(mailbox)),
      pipe_(process_->event_fd(), process_->command_fd()) {}

DevToolsClient::~DevToolsClient() {
  mailbox_->close();
  commands_.clear();  // their owners are going too
  shutdown(std::chrono::milliseconds(3000));
}

std::int64_t DevToolsClient::send(std::string_view session, std::string_view method, Json params,
                                  ReplyHandler on_reply) {
  if (!connected_) return 0;
  devtools::Commands::Outgoing command =
      commands_.command(session, method, std::move(params), std::move(on_reply));
  pipe_.queue(std::move(command.text));
  if (pipe_.flush() == MessagePipe::Status::closed) disconnect();
  return command.id;
}

bool DevToolsClient::pump(std::chrono::milliseconds wait) {
  if (in_pump_) return connected_;
  in_pump_ = true;
  if (connected_) {
    pollfd fds[3] = {
        {pipe_.read_fd(), POLLIN, 0},
        {mailbox_->wake_fd(), POLLIN, 0},
        {pipe_.write_fd(), static_cast<short>(pipe_.wants_write() ? POLLOUT : 0), 0},
    };
    const int ready = ::poll(fds, pipe_.wants_write() ? 3 : 2, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) {
      disconnect();
    } else if (ready > 0) {
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        std::vector<std::string> messages;
        const MessagePipe::Status status = pipe_.read_available(messages);
        for (std::string& m : messages) {
          // Reading a long message grew the pipe's buffer step by step; the steps it left
          // behind go back to the system before the message is parsed beside it.
          if (m.size() >= kLongMessage) malloc_trim(0);
          dispatch(std::move(m));
        }
        if (status == MessagePipe::Status::closed) disconnect();
      }
      if (connected_ && pipe_.wants_write() && pipe_.flush() == MessagePipe::Status::closed) {
        disconnect();
      }
    } else if (ready == 0 && process_->has_exited()) {
      disconnect();
    }
  } else {
    pollfd fd{mailbox_->wake_fd(), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(wait.count()));
  }
  // Posted work runs even after the browser is gone, so that what it holds is released here.
  for (Mailbox::Task& task : mailbox_->take()) task();
  in_pump_ = false;
  return connected_;
}

std::optional<BrowserProcess::ExitStatus> DevToolsClient::browser_exit(
    std::chrono::milliseconds patience) {
  // Its pipe closes first; the process itself follows a moment later.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!process_->has_exited() && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 10);
  }
  return process_->exit_status();
}

void DevToolsClient::dispatch(std::string&& text) {
  std::optional<Event> event = commands_.receive_owned(std::move(text));
  if (event && on_event_) on_event_(*event);
}

void DevToolsClient::disconnect() {
  if (!connected_) return;
  connected_ = false;
  pipe_.forget_write_fd();
  commands_.fail_all("browser is gone");
}

Result<Json> DevToolsClient::call(std::string_view session, std::string_view method, Json params,
                                  std::chrono::milliseconds timeout) {
  if (in_pump_) return make_error("DevTools call from inside a handler");
  std::optional<Json> reply;
  const std::int64_t id =
      send(session, method, std::move(params), [&reply](const Json& r) { reply = r; });
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reply && connected_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pump(left);
  }
  if (!reply) {
    commands_.forget(id);  // its handler refers to this frame
    return make_error(connected_ ? std::string(method) + ": no reply in time"
                                 : std::string(method) + ": browser is gone");
  }
  if (const std::optional<std::string> error = devtools::reply_error(*reply)) {
    return make_error(std::string(method) + ": " + *error);
  }
  return devtools::object_member(*reply, "result");
}

void DevToolsClient::shutdown(std::chrono::milliseconds grace) {
  disconnect();
  process_->terminate(grace);
}

}  // namespace duvrel::devhost
