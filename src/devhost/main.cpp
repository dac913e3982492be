// duvrel-devhost: the program's web view on Linux, for development and tests. See cli_options.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/host.h"
#include "devhost/launch.h"
#include "devhost/make_bridge.h"
#include "devhost/stop_signals.h"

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
  devhost::Host::ConsoleSink console;
  if (options->console) {
    console = [](const devhost::ConsoleMessage& message) {
      std::fwrite(message.text.data(), 1, message.text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  auto launched = devhost::launch(*options, *bridge, std::move(console));
  if (!launched) {
    std::fprintf(stderr, "duvrel-devhost: %s\n", launched.error().message.c_str());
    return 1;
  }
  devhost::Host& host = *(*launched)->host;
  const devhost::Host::FirstPage& page = (*launched)->first_page;
  if (!page.load_error.empty()) {
    // As the program would: the engine's error page shows, and the window stays.
    std::fprintf(stderr,
                 "duvrel-devhost: %s cannot be reached (%s); the window shows the error page\n",
                 url.c_str(), page.load_error.c_str());
  }

  const auto started = std::chrono::steady_clock::now();
  while (devhost::g_stop_requested == 0) {
    auto wait = std::chrono::milliseconds(200);
    if (options->timeout) {
      const auto left = *options->timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started);
      if (left.count() <= 0) break;
      wait = std::min(wait, left);
    }
    if (!host.pump(wait)) break;                     // the browser ended
    if (!host.ready_session(page.target_id)) break;  // its window was closed
  }
  launched->reset();  // ends the browser and removes its profile before the bridge goes
  return 0;
}
