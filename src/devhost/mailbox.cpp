#include "devhost/mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace duvrel::devhost {

Result<std::shared_ptr<Mailbox>> Mailbox::create() {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return make_error(std::string("eventfd: ") + std::strerror(errno));
  return std::shared_ptr<Mailbox>(new Mailbox(fd));
}

Mailbox::~Mailbox() { ::close(fd_); }

bool Mailbox::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
  }
  const std::uint64_t one = 1;
  // EAGAIN only when the counter is saturated, which still leaves the fd readable.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  return true;
}

std::vector<Mailbox::Task> Mailbox::take() {
  std::uint64_t count = 0;
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
  std::deque<Task> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(tasks_);
  }
  std::vector<Task> taken;
  taken.reserve(waiting.size());
  for (Task& t : waiting) taken.push_back(std::move(t));
  return taken;
}

void Mailbox::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // `dropped` dies here, outside the lock: a task's captures may post again while being destroyed.
}

}  // namespace duvrel::devhost
