#include "shell/win32/thread.h"

#include <windows.h>

#include <exception>

#include "common/fatal.h"
#include "shell/win32/text.h"
#include "shell/win32/thread_description.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {
namespace {

struct ThreadJob {
  std::string name;
  std::function<void()> work;
};

DWORD WINAPI thread_main(void* param) {
  auto* job = static_cast<ThreadJob*>(param);
  set_current_thread_name(job->name);
  set_thread_description(widen(job->name).c_str());
  // An exception must not cross the OS's thread entry; like every unrecovered error, it is fatal.
  try {
    job->work();
  } catch (const std::exception& e) {
    fatal(e.what());
  } catch (...) {
    fatal("unknown exception on thread " + job->name);
  }
  return 0;
}

}  // namespace

Result<Unit> run_on_new_thread_and_wait(std::size_t stack_bytes, std::string name,
                                        std::function<void()> work) {
  ThreadJob job{std::move(name), std::move(work)};
  unique_kernel_handle thread(CreateThread(nullptr, stack_bytes, thread_main, &job,
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return os_error("", GetLastError());
  WaitForSingleObject(thread.get(), INFINITE);
  return Unit{};
}

}  // namespace duvrel::shell
