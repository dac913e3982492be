// NUL-terminated messages over a pair of non-blocking pipe ends. Reading scans only the bytes
// that arrived since the last scan (bodies travel base64 inside the JSON, so messages can be
// megabytes and arrive in many pieces); writing keeps what the pipe did not take for later.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace duvrel::devhost {

class MessagePipe {
 public:
  // A message longer than this is dropped unread (one line on standard error says so), so a
  // page cannot grow the host without bound through what the browser passes on. The longest
  // the browser sends otherwise are screenshots and request bodies, far below it.
  static constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;

  MessagePipe(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}

  enum class Status { open, closed };

  // Reads what is available and appends the complete messages, without their terminators.
  // `closed` at end of file or on a read error.
  Status read_available(std::vector<std::string>& messages);

  // Queues one message (a NUL must not occur in it; JSON text never holds one raw).
  void queue(std::string message);
  // Writes as much as the pipe takes now. `closed` when the reader is gone.
  Status flush();
  bool wants_write() const { return !outgoing_.empty(); }

  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }
  void forget_write_fd() {
    write_fd_ = -1;
    outgoing_.clear();
    written_of_front_ = 0;
  }

  // Feeds bytes as if read; the framing logic on its own, for tests.
  void accept_bytes(const char* data, std::size_t size, std::vector<std::string>& messages);

 private:
  int read_fd_;
  int write_fd_;
  std::string incoming_;
  std::size_t message_start_ = 0;  // first byte of the message being received
  std::size_t scanned_ = 0;        // bytes before this were already searched for the terminator
  bool dropping_ = false;          // the rest of an over-long message is being skipped
  std::deque<std::string> outgoing_;
  std::size_t written_of_front_ = 0;
};

}  // namespace duvrel::devhost
