#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "common/task_runtime.h"

namespace duvrel {
namespace {

TEST(TaskRuntime, SizedForTheMachine) {
  EXPECT_EQ(task_runtime_workers_for(0), 1u);  // unknown
  EXPECT_EQ(task_runtime_workers_for(1), 1u);
  EXPECT_EQ(task_runtime_workers_for(2), 2u);
  EXPECT_EQ(task_runtime_workers_for(4), 4u);
  EXPECT_EQ(task_runtime_workers_for(64), 4u);
  TaskRuntime& runtime = TaskRuntime::instance();
  EXPECT_EQ(&runtime, &TaskRuntime::instance());  // one per process
  EXPECT_EQ(runtime.worker_count(), task_runtime_workers_for(std::thread::hardware_concurrency()));
}

TEST(TaskRuntime, RunsEveryTaskOnceOnItsWorkers) {
  constexpr int kTasks = 500;
  std::mutex mutex;
  std::condition_variable done;
  std::multiset<int> ran;
  std::set<std::thread::id> threads;
  const std::thread::id caller = std::this_thread::get_id();
  for (int i = 0; i < kTasks; ++i) {
    TaskRuntime::instance().spawn([&, i] {
      std::lock_guard lock(mutex);
      ran.insert(i);
      threads.insert(std::this_thread::get_id());
      done.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return ran.size() == kTasks; }));
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(ran.count(i), 1u) << i;
  EXPECT_EQ(threads.count(caller), 0u);
  EXPECT_LE(threads.size(), TaskRuntime::instance().worker_count());
}

TEST(TaskRuntimeDeathTest, AnEscapingExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto throw_in_a_task = [] {
    TaskRuntime::instance().spawn([] { throw std::runtime_error("disk on fire"); });
    std::this_thread::sleep_for(std::chrono::seconds(30));
  };
  EXPECT_DEATH(throw_in_a_task(), "a task of the async runtime failed: disk on fire");
  EXPECT_DEATH(throw_in_a_task(), "fatal error on thread 'async runtime worker'");
}

}  // namespace
}  // namespace duvrel
