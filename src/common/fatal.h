// The one way to end the process on a failure that cannot be recovered: write a report (thread,
// source location, message) to standard error and end at once, with no clean-up and no dialog.
#pragma once

#include <string>
#include <string_view>

namespace duvrel {

// Where fatal() was called. Built from the compiler builtins rather than std::source_location,
// which the fuzzing compiler (clang 14 with this standard library) lacks.
struct SourceLocation {
  const char* file = "";
  unsigned line = 0;

  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation{file, line};
  }
};

[[noreturn]] void fatal(std::string_view message, SourceLocation where = SourceLocation::current());

// Names the calling thread in fatal reports only; the OS's thread description is another call
// (the Win32 shell makes it beside this one for the threads it starts).
void set_current_thread_name(std::string_view name);

// Builds the report text; separate so its layout can be tested without ending the process.
std::string fatal_report(std::string_view thread, std::string_view message,
                         const SourceLocation& where);

namespace detail {
// Ends the process now with the platform's fail-fast path. Implemented per OS.
[[noreturn]] void fail_fast() noexcept;
// The OS's own name for the calling thread, used when none was set with set_current_thread_name.
std::string os_thread_label();
}  // namespace detail

}  // namespace duvrel
