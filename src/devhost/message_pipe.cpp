#include "devhost/message_pipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace duvrel::devhost {
namespace {
// Messages at least this long are handed on without a copy.
constexpr std::size_t kMoveAtLeast = std::size_t{1} << 20;
}  // namespace

void MessagePipe::accept_bytes(const char* data, std::size_t size,
                               std::vector<std::string>& messages) {
  if (dropping_) {
    const void* hit = std::memchr(data, '\0', size);
    if (hit == nullptr) return;
    const std::size_t skipped = static_cast<const char*>(hit) - data + 1;
    data += skipped;
    size -= skipped;
    dropping_ = false;
  }
  incoming_.append(data, size);
  while (scanned_ < incoming_.size()) {
    const void* hit = std::memchr(incoming_.data() + scanned_, '\0', incoming_.size() - scanned_);
    if (hit == nullptr) {
      scanned_ = incoming_.size();
      break;
    }
    const std::size_t end = static_cast<const char*>(hit) - incoming_.data();
    if (end - message_start_ >= kMoveAtLeast) {
      // A long message leaves by move, not by copy (what came before it is moved out of the
      // way in place); what follows it starts the buffer again.
      incoming_.erase(0, message_start_);
      const std::size_t length = end - message_start_;
      message_start_ = 0;
      std::string rest = incoming_.substr(length + 1);
      incoming_.resize(length);
      messages.push_back(std::move(incoming_));
      incoming_ = std::move(rest);
      scanned_ = 0;
      continue;
    }
    messages.emplace_back(incoming_, message_start_, end - message_start_);
    message_start_ = scanned_ = end + 1;
  }
  if (incoming_.size() - message_start_ > kMaxMessageBytes) {
    const std::string line = "duvrel-devhost: dropped a DevTools message longer than " +
                             std::to_string(kMaxMessageBytes >> 20) + " MiB unread\n";
    std::fputs(line.c_str(), stderr);
    incoming_.resize(message_start_);
    incoming_.shrink_to_fit();
    scanned_ = incoming_.size();
    dropping_ = true;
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
