#include "common/fatal.h"

#include <cstdio>
#include <string>

namespace duvrel {
namespace {
thread_local std::string t_thread_name;
}  // namespace

void set_current_thread_name(std::string_view name) { t_thread_name.assign(name); }

std::string fatal_report(std::string_view thread, std::string_view message,
                         const SourceLocation& where) {
  std::string report = "duvrel: fatal error on thread '";
  report.append(thread);
  report.append("' at ");
  report.append(where.file);
  report.push_back(':');
  report.append(std::to_string(where.line));
  report.append(":\n");
  report.append(message);
  report.push_back('\n');
  return report;
}

void fatal(std::string_view message, SourceLocation where) {
  // Nothing here may allocate much or take locks that another failing thread could hold; the
  // report is written with a single unbuffered write so it is not lost to the fail-fast.
  std::string thread = t_thread_name.empty() ? detail::os_thread_label() : t_thread_name;
  std::string report = fatal_report(thread, message, where);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  detail::fail_fast();
}

}  // namespace duvrel
