// The async task runtime: one small pool of worker threads for the whole process, started on
// first use and sized for the machine. Work that must not run on the caller's thread (answers
// of the local origin) is handed to it as tasks. A task that lets an exception escape is a
// broken invariant and ends the process through fatal().
#pragma once

#include <cstddef>
#include <functional>

namespace duvrel {

class TaskRuntime {
 public:
  using Task = std::function<void()>;

  // The process's runtime; the first call starts its workers. It is never torn down: the
  // workers live until the process ends, so a task never meets a half-destroyed runtime.
  static TaskRuntime& instance();

  // Queues `task`; it runs once, soon, on one of the workers. Returns at once.
  void spawn(Task task);

  std::size_t worker_count() const noexcept;

  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

 private:
  explicit TaskRuntime(std::size_t workers);
  ~TaskRuntime() = delete;
  struct Shared;
  Shared* shared_;
};

// Workers for a machine with this many hardware threads (0 when unknown): one each, at least one
// and at most four; answering a local request is short work that needs no more.
std::size_t task_runtime_workers_for(unsigned hardware_threads) noexcept;

}  // namespace duvrel
