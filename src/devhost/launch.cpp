#include "devhost/launch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "devhost/download_folder.h"
#include "duvrel/build_config.h"

namespace duvrel::devhost {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> display_problem(const CliOptions& options) {
  if (options.headless || set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return std::string(
      "no display to open the window on (DISPLAY is not set): add --headless, or run it under a "
      "virtual display (xvfb-run -a duvrel-devhost ...; scripts/run.sh starts one itself)");
}

bool offline_switch_on(const CliOptions& options) {
  std::error_code error;
  return !options.offline_switch.empty() && std::filesystem::exists(options.offline_switch, error);
}

std::string start_address(const CliOptions& options) {
  return options.url.empty() ? std::string(build::kServiceStartAddress) : options.url;
}

Result<std::unique_ptr<Launch>> launch(const CliOptions& options, shell::EngineBridge& bridge,
                                       Host::ConsoleSink console) {
  using namespace std::chrono_literals;
  auto result = std::make_unique<Launch>();
  HostOptions host_options;
  host_options.browser.headless = options.headless;
  host_options.browser.browser_log = options.browser_log;
  host_options.download_folder = user_download_folder();
  host_options.offline = offline_switch_on(options);
  if (!options.serve.empty()) {
    // The browser's profile is always a fresh folder removed at the end (BrowserProcess), so
    // files served at the production origin never reach a profile that outlives this run.
    auto folder = FolderOrigin::open(options.serve, "https://" + std::string(build::kServiceHost));
    if (!folder) return make_error("--serve " + folder.error().message);
    result->folder.emplace(std::move(folder).value());
    const FolderOrigin* served = &*result->folder;
    host_options.served_origin = ServedOrigin{
        served->origin(), [served](const net::Request& r) { return served->answer(r); }};
  }
  auto host = Host::start(bridge, std::move(host_options));
  if (!host) return host.error();
  result->host = std::move(host).value();
  if (console) result->host->set_console_sink(std::move(console));
  auto page = result->host->open_first_page(start_address(options), 30s);
  if (!page) return page.error();
  result->first_page = std::move(page).value();
  return result;
}

}  // namespace duvrel::devhost
