// duvrel-relay: the Chromium-backed runtime's companion on Linux. See relay.h.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devhost/stop_signals.h"
#include "relay/relay.h"

// Refusals are one line and status 2, before anything connects.
int main(int argc, char** argv) {
  using namespace duvrel;
  auto cli = relay::parse_relay_cli(std::vector<std::string>(argv + 1, argv + argc));
  if (!cli) {
    std::fprintf(stderr, "duvrel-relay: %s\n%s", cli.error().message.c_str(),
                 relay::relay_usage().c_str());
    return 2;
  }
  if (cli->help) {
    std::fputs(relay::relay_usage().c_str(), stdout);
    return 0;
  }
  auto port = relay::parse_relay_address(cli->address);
  if (!port) {
    std::fprintf(stderr, "duvrel-relay: %s\n", port.error().message.c_str());
    return 2;
  }
  auto token = relay::check_relay_token(std::getenv(relay::kRelayTokenVariable));
  if (!token) {
    std::fprintf(stderr, "duvrel-relay: %s\n", token.error().message.c_str());
    return 2;
  }
  // The browser and its helpers have no business with it.
  ::unsetenv(relay::kRelayTokenVariable);
  const char* profile = std::getenv(relay::kRelayProfileVariable);
  const std::string profile_dir = profile != nullptr ? profile : "";
  ::unsetenv(relay::kRelayProfileVariable);
  devhost::install_stop_handlers();
  relay::RelaySetup setup;
  setup.port = *port;
  setup.token = std::move(token).value();
  setup.browser.headless = !cli->headed;
  setup.browser.browser_log = cli->browser_log;
  setup.browser.profile_dir = profile_dir;
  setup.serve = cli->serve;
  // A page restored from the back-forward cache loads nothing, so the runtime could not report
  // its navigation; every history step loads.
  setup.browser.extra_args.emplace_back("--disable-back-forward-cache");
  if (!cli->device_scale.empty()) {
    setup.browser.extra_args.push_back("--force-device-scale-factor=" + cli->device_scale);
  }
  return relay::run_relay(setup, devhost::g_stop_requested);
}
