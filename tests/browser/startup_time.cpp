// duvrel_startup_time: how long duvrel-devhost takes from its start to the first paint of the
// page it opens, set up exactly as the program's main() sets it up (devhost::launch), over RUNS
// fresh browsers. Headed when DISPLAY is set. Not a test: the figures depend on the machine.
//
//   duvrel_startup_time [RUNS] [duvrel-devhost options...]    e.g. 5 --serve demo
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/launch.h"
#include "devhost/make_bridge.h"

namespace {

using namespace duvrel;
using namespace std::chrono_literals;

double epoch_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Milliseconds from the start to the page's first paint, measured on the page's own clock
// (performance.timeOrigin is the epoch time of its navigation).
Result<double> one_run(const devhost::CliOptions& options) {
  const double started = epoch_ms();
  auto bridge = devhost::make_bridge(devhost::start_address(options));
  auto launched = devhost::launch(options, *bridge);
  if (!launched) return launched.error();
  devhost::Host& host = *(*launched)->host;
  const std::string session = (*launched)->first_page.session;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto painted = host.call(session, "Runtime.evaluate",
                             devtools::Json{{"expression",
                                             "(e => e ? performance.timeOrigin + e.startTime : 0)"
                                             "(performance.getEntriesByName('first-paint')[0])"},
                                            {"returnByValue", true}});
    if (painted) {
      const devtools::Json* value =
          devtools::member(devtools::object_member(*painted, "result"), "value");
      if (value != nullptr && value->is_number() && value->get<double>() > 0) {
        return value->get<double>() - started;
      }
    }
    host.run_until([] { return false; }, 20ms);
  }
  return make_error("no first paint within 30 s");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto options =
      devhost::parse_cli(std::vector<std::string>(argv + std::min(argc, 2), argv + argc));
  if (!options) {
    std::fprintf(stderr, "%s\n", options.error().message.c_str());
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr) options->headless = true;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t = one_run(*options);
    if (!t) {
      std::fprintf(stderr, "run %d: %s\n", i + 1, t.error().message.c_str());
      return 1;
    }
    std::printf("run %d: %.0f ms\n", i + 1, *t);
    times.push_back(*t);
  }
  std::sort(times.begin(), times.end());
  std::printf("%s, %d runs: start to first paint median %.0f ms (min %.0f, max %.0f)\n",
              options->headless ? "headless" : "headed", runs, times[times.size() / 2],
              times.front(), times.back());
  return 0;
}
