// duvrel-devhost: the program's web view on Linux, for development and tests. See cli_options.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/host.h"
#include "devhost/launch.h"
#include "devhost/make_bridge.h"
#include "devhost/offline_return.h"
#include "devhost/recovery.h"
#include "devhost/stop_signals.h"
#include "devtools/net_errors.h"
#include "shell/offline_policy.h"

namespace {

void report_load_error(const std::string& url, const duvrel::devhost::Host::FirstPage& page) {
  if (page.load_error.empty()) return;
  // As the program would: the offline page, or for other failures the engine's error page, and
  // the window stays.
  const bool offline = duvrel::shell::is_connectivity_failure(
      duvrel::devtools::web_error_status_of(page.load_error));
  std::fprintf(stderr, "duvrel-devhost: %s cannot be reached (%s); the window shows %s\n",
               url.c_str(), page.load_error.c_str(),
               offline ? "the offline page until it answers" : "the error page");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace duvrel;
  using namespace std::chrono_literals;

  auto options = devhost::parse_cli(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "duvrel-devhost: %s\n%s", options.error().message.c_str(),
                 devhost::cli_usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(devhost::cli_usage().c_str(), stdout);
    return 0;
  }
  if (auto problem = devhost::display_problem(*options)) {
    std::fprintf(stderr, "duvrel-devhost: %s\n", problem->c_str());
    return 1;
  }
  devhost::install_stop_handlers();

  const std::string url = devhost::start_address(*options);
  auto bridge = devhost::make_bridge(url);
  bool crash_asked = false;  // --crash-on's text appeared
  devhost::Host::ConsoleSink console;
  if (options->console || !options->crash_on.empty()) {
    console = [&options, &crash_asked](const devhost::ConsoleMessage& message) {
      if (!options->crash_on.empty() && message.text.find(options->crash_on) != std::string::npos)
        crash_asked = true;
      if (!options->console) return;
      std::fwrite(message.text.data(), 1, message.text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  auto launched = devhost::launch(*options, *bridge, console);
  if (!launched) {
    std::fprintf(stderr, "duvrel-devhost: %s\n", launched.error().message.c_str());
    return 1;
  }
  report_load_error(url, (*launched)->first_page);

  // The page's renderer or the browser ending is handled as the program handles it.
  shell::RecoveryPolicy policy;
  std::optional<shell::ProcessFailure> page_failed;
  auto watch = [&page_failed](devhost::Launch& launch) {
    launch.host->add_event_observer([&page_failed, &launch](const devhost::Event& event) {
      if (event.method != "Target.targetCrashed") return;
      if (auto failure =
              devhost::page_renderer_failure(event.params, launch.first_page.target_id)) {
        page_failed = failure;
      }
    });
  };
  // Recoveries and the offline page are told with the console; standard error keeps only the
  // line that ends a run.
  auto notice = [&options](const std::string& text) {
    if (options->console) std::printf("duvrel-devhost: %s\n", text.c_str());
    std::fflush(stdout);
  };
  std::unique_ptr<devhost::OfflineReturn> offline;
  auto watch_offline = [&](devhost::Launch& launch) {
    offline.reset();
    offline =
        std::make_unique<devhost::OfflineReturn>(*launch.host, launch.first_page, url, notice);
  };
  watch(**launched);
  watch_offline(**launched);
  auto give_up = [](const shell::ProcessFailure& failure) {
    std::fprintf(stderr, "%s\n", devhost::give_up_line(failure).c_str());
    return 1;
  };

  const auto started = std::chrono::steady_clock::now();
  while (devhost::g_stop_requested == 0) {
    auto wait = std::chrono::milliseconds(200);
    if (options->timeout) {
      const auto left = *options->timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started);
      if (left.count() <= 0) break;
      wait = std::min(wait, left);
    }
    devhost::Host& host = *(*launched)->host;
    const devhost::Host::FirstPage& page = (*launched)->first_page;
    if (!host.pump(wait)) {
      // The browser ended: a new one, with the page, within the policy's bounds.
      const shell::ProcessFailure failure = devhost::browser_failure(host.browser_exit(1s));
      const shell::RecoveryAction action =
          policy.on_failure(failure, std::chrono::steady_clock::now(), true);
      if (action == shell::RecoveryAction::give_up) return give_up(failure);
      notice("the browser ended (" + shell::describe_failure(failure) + "); starting it again");
      page_failed.reset();
      offline.reset();
      launched->reset();
      policy.on_creation_started();
      launched = devhost::launch(*options, *bridge, console);
      if (!launched) {
        std::fprintf(stderr, "duvrel-devhost: %s\n", launched.error().message.c_str());
        return 1;
      }
      report_load_error(url, (*launched)->first_page);
      watch(**launched);
      watch_offline(**launched);
      continue;
    }
    if (!options->offline_switch.empty()) host.set_offline(devhost::offline_switch_on(*options));
    offline->tick();
    if (std::exchange(crash_asked, false)) host.send(page.session, "Page.crash");
    if (page_failed) {
      const shell::ProcessFailure failure = *std::exchange(page_failed, std::nullopt);
      const shell::RecoveryAction action =
          policy.on_failure(failure, std::chrono::steady_clock::now(), true);
      if (action == shell::RecoveryAction::give_up) return give_up(failure);
      notice("the page's renderer ended (" + shell::describe_failure(failure) + "); reloading");
      host.send(page.session, "Page.reload");
      continue;
    }
    if (!host.ready_session(page.target_id)) break;  // its window was closed
  }
  offline.reset();
  launched->reset();  // ends the browser and removes its profile before the bridge goes
  return 0;
}
