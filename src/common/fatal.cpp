#include "common/fatal.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/standard_error.h"

namespace duvrel {
namespace {
thread_local std::string t_thread_name;
std::atomic<FatalPresenter> g_presenter{nullptr};
std::mutex g_summary_mutex;
std::string g_summary;
}  // namespace

void set_current_thread_name(std::string_view name) { t_thread_name.assign(name); }

void set_fatal_presenter(FatalPresenter presenter) noexcept { g_presenter.store(presenter); }

void set_fatal_summary(std::string_view summary) {
  std::lock_guard lock(g_summary_mutex);
  g_summary.assign(summary);
}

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
  if (const FatalPresenter present = g_presenter.load(); present && !standard_error_usable()) {
    // A failing thread may hold the lock only while it sets a summary; try, never wait.
    std::string summary;
    if (g_summary_mutex.try_lock()) {
      summary = g_summary;
      g_summary_mutex.unlock();
    }
    present(summary, report);
  }
  detail::fail_fast();
}

}  // namespace duvrel
