// Work handed to the host's event-loop thread from any other thread: bridge answers produced on
// the worker pool come back here. Posting wakes the loop through an eventfd. Holders of the mailbox
// may outlive the host; once it is closed, posts are dropped.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/result.h"

namespace duvrel::devhost {

class Mailbox {
 public:
  using Task = std::function<void()>;

  static Result<std::shared_ptr<Mailbox>> create();
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // Any thread. False (and the task is dropped) once the mailbox is closed.
  bool post(Task task);

  // The loop thread: everything posted so far, in order; resets the wake-up.
  std::vector<Task> take();

  // Readable while tasks are waiting.
  int wake_fd() const { return fd_; }

  // Drops the waiting tasks and every later post.
  void close();

 private:
  explicit Mailbox(int fd) : fd_(fd) {}

  const int fd_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool closed_ = false;
};

}  // namespace duvrel::devhost
