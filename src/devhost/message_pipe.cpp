#include "devhost/message_pipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace duvrel::devhost {

void MessagePipe::accept_bytes(const char* data, std::size_t size,
                               std::vector<std::string>& messages) {
  incoming_.append(data, size);
  while (scanned_ < incoming_.size()) {
    const void* hit = std::memchr(incoming_.data() + scanned_, '\0', incoming_.size() - scanned_);
    if (hit == nullptr) {
      scanned_ = incoming_.size();
      break;
    }
    const std::size_t end = static_cast<const char*>(hit) - incoming_.data();
    messages.emplace_back(incoming_, message_start_, end - message_start_);
    message_start_ = scanned_ = end + 1;
  }
  // Drop consumed bytes only when they dominate, so a long message is never moved per piece.
  if (message_start_ > 0 && message_start_ * 2 >= incoming_.size()) {
    incoming_.erase(0, message_start_);
    scanned_ -= message_start_;
    message_start_ = 0;
  }
}

MessagePipe::Status MessagePipe::read_available(std::vector<std::string>& messages) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(read_fd_, buffer, sizeof buffer);
    if (n > 0) {
      accept_bytes(buffer, static_cast<std::size_t>(n), messages);
      continue;
    }
    if (n == 0) return Status::closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::open;
    return Status::closed;
  }
}

void MessagePipe::queue(std::string message) {
  message.push_back('\0');
  outgoing_.push_back(std::move(message));
}

MessagePipe::Status MessagePipe::flush() {
  if (write_fd_ < 0) return Status::closed;
  while (!outgoing_.empty()) {
    const std::string& front = outgoing_.front();
    const ssize_t n =
        ::write(write_fd_, front.data() + written_of_front_, front.size() - written_of_front_);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::open;
      return Status::closed;
    }
    written_of_front_ += static_cast<std::size_t>(n);
    if (written_of_front_ == front.size()) {
      outgoing_.pop_front();
      written_of_front_ = 0;
    }
  }
  return Status::open;
}

}  // namespace duvrel::devhost
