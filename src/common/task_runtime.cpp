#include "common/task_runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/fatal.h"

namespace duvrel {

struct TaskRuntime::Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Task> queue;
  std::vector<std::thread> workers;
};

namespace {

constexpr std::size_t kMaxWorkers = 4;

void run_task(TaskRuntime::Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    fatal(std::string("a task of the async runtime failed: ") + e.what());
  } catch (...) {
    fatal("a task of the async runtime failed with an exception of unknown type");
  }
}

}  // namespace

std::size_t task_runtime_workers_for(unsigned hardware_threads) noexcept {
  return std::clamp<std::size_t>(hardware_threads, 1, kMaxWorkers);
}

TaskRuntime::TaskRuntime(std::size_t workers) : shared_(new Shared) {
  Shared* shared = shared_;
  try {
    for (std::size_t i = 0; i < workers; ++i) {
      shared->workers.emplace_back([shared] {
        set_current_thread_name("async runtime worker");
        for (;;) {
          Task task;
          {
            std::unique_lock lock(shared->mutex);
            shared->ready.wait(lock, [shared] { return !shared->queue.empty(); });
            task = std::move(shared->queue.front());
            shared->queue.pop_front();
          }
          run_task(task);
        }
      });
    }
  } catch (const std::system_error& e) {
    fatal(std::string("unable to start the async runtime: ") + e.what());
  }
}

TaskRuntime& TaskRuntime::instance() {
  // Deliberately never destroyed (see the header); reachable through this pointer to the end.
  static TaskRuntime* const runtime =
      new TaskRuntime(task_runtime_workers_for(std::thread::hardware_concurrency()));
  return *runtime;
}

void TaskRuntime::spawn(Task task) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(task));
  }
  shared_->ready.notify_one();
}

std::size_t TaskRuntime::worker_count() const noexcept { return shared_->workers.size(); }

}  // namespace duvrel
