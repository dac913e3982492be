// duvrel-devhost: the program's web view on Linux, for development and tests. See cli_options.h.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/host.h"
#include "devhost/make_bridge.h"
#include "duvrel/build_config.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void on_stop_signal(int) { g_stop = 1; }

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the loop's poll returns at once and sees the flag.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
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
  const std::string url = options->url.empty() ? build::kServiceStartAddress : options->url;
  install_stop_handlers();

  auto bridge = devhost::make_bridge(url);
  devhost::HostOptions host_options;
  host_options.browser.headless = options->headless;
  host_options.browser.browser_log = options->browser_log;
  auto host = devhost::Host::start(*bridge, host_options);
  if (!host) {
    std::fprintf(stderr, "duvrel-devhost: %s\n", host.error().message.c_str());
    return 1;
  }
  if (options->console) {
    (*host)->set_console_sink([](const devhost::ConsoleMessage& message) {
      std::fwrite(message.text.data(), 1, message.text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    });
  }
  if (auto opened = (*host)->open_first_page(url, 30s); !opened) {
    std::fprintf(stderr, "duvrel-devhost: %s\n", opened.error().message.c_str());
    return 1;
  }

  const auto started = std::chrono::steady_clock::now();
  while (g_stop == 0) {
    auto wait = std::chrono::milliseconds(200);
    if (options->timeout) {
      const auto left = *options->timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started);
      if (left.count() <= 0) break;
      wait = std::min(wait, left);
    }
    if (!(*host)->pump(wait)) break;  // the browser closed
  }
  host->reset();  // ends the browser and removes its profile before the bridge goes
  return 0;
}
