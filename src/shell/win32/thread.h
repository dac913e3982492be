// Threads of the shell's own, beyond the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/result.h"

namespace duvrel::shell {

// Runs `work` on a new thread whose stack reserves `stack_bytes`, named `name`, and waits for it.
// The error, if the thread cannot be created, carries the OS's text.
Result<Unit> run_on_new_thread_and_wait(std::size_t stack_bytes, std::string name,
                                        std::function<void()> work);

}  // namespace duvrel::shell
