// The development host for scripts/soak.sh: duvrel-devhost's headless loop with the page's
// console on standard output, except that the first request to the bridge's endpoint fails. The
// soak page makes that request from its second frame, which then carries its calls over the
// message channel, so that both transports are soaked.
//   duvrel_soak_host URL SECONDS
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devhost/host.h"
#include "devhost/make_bridge.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void on_stop_signal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace duvrel;
  using namespace std::chrono_literals;
  if (argc != 3) {
    std::fputs("usage: duvrel_soak_host URL SECONDS\n", stderr);
    return 2;
  }
  const std::string url = argv[1];
  const auto limit = std::chrono::seconds(std::strtol(argv[2], nullptr, 10));
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  auto bridge = devhost::make_bridge(url);
  devhost::HostOptions options;
  options.browser.headless = true;
  auto host = devhost::Host::start(*bridge, options);
  if (!host) {
    std::fprintf(stderr, "duvrel_soak_host: %s\n", host.error().message.c_str());
    return 1;
  }
  (*host)->set_console_sink([](const devhost::ConsoleMessage& message) {
    std::fwrite(message.text.data(), 1, message.text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  (*host)->fail_next_ipc_requests(1);
  if (auto opened = (*host)->open_first_page(url, 60s); !opened) {
    std::fprintf(stderr, "duvrel_soak_host: %s\n", opened.error().message.c_str());
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  while (g_stop == 0 && std::chrono::steady_clock::now() - started < limit) {
    if (!(*host)->pump(200ms)) break;  // the browser closed
  }
  host->reset();  // ends the browser and removes its profile before the bridge goes
  return 0;
}
