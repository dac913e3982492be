// The one way to end the process on a failure that cannot be recovered: write a report (thread,
// source location, message) to standard error and end at once, with no clean-up and no dialog.
#pragma once

#include <source_location>
#include <string_view>

namespace duvrel {

[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Names the calling thread in fatal reports (and, on Windows, in the OS thread description).
void set_current_thread_name(std::string_view name);

// Builds the report text; separate so its layout can be tested without ending the process.
std::string fatal_report(std::string_view thread, std::string_view message,
                         const std::source_location& where);

namespace detail {
// Ends the process now with the platform's fail-fast path. Implemented per OS.
[[noreturn]] void fail_fast() noexcept;
// The OS's own name for the calling thread, used when none was set with set_current_thread_name.
std::string os_thread_label();
}  // namespace detail

}  // namespace duvrel
