#include "devhost/cli_options.h"

#include <charconv>
#include <cmath>

#include "duvrel/build_config.h"

namespace duvrel::devhost {

std::string cli_usage() {
  return "usage: duvrel-devhost [--headless] [--console] [--timeout SECONDS] [--browser-log]\n"
         "                      [--serve DIR] [--crash-on TEXT] [--offline-switch FILE] [URL]\n"
         "  Shows URL (default: the service start address) in a Duvrel-like app window, with the\n"
         "  page bridge and the local origin.\n"
         "  --serve DIR     answer the service origin (https://" +
         std::string(build::kServiceHost) +
         "/...) from the files in DIR\n"
         "  --headless      no window\n"
         "  --console       print the page's console messages on standard output\n"
         "  --timeout S     end S seconds after the first navigation (fractions allowed)\n"
         "  --browser-log   let the browser's own diagnostics through to standard error\n"
         "  --crash-on TEXT (tests) crash the page's renderer whenever a console line holds TEXT\n"
         "  --offline-switch FILE  while FILE exists, the network is gone for the page (the\n"
         "                  served origin fails, navigator.onLine is false)\n"
         "  When the service cannot be reached the window shows the offline page, and goes back\n"
         "  by itself once the service answers.\n"
         "  Ends when the window is closed. Every run uses a fresh browser profile, removed\n"
         "  at the end; downloads go to the download folder.\n";
}

Result<CliOptions> parse_cli(const std::vector<std::string>& args) {
  CliOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--console") {
      options.console = true;
    } else if (a == "--browser-log") {
      options.browser_log = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--serve") {
      if (i + 1 == args.size() || args[i + 1].empty()) return make_error("--serve needs a folder");
      options.serve = args[++i];
    } else if (a == "--crash-on") {
      if (i + 1 == args.size() || args[i + 1].empty()) return make_error("--crash-on needs a text");
      options.crash_on = args[++i];
    } else if (a == "--offline-switch") {
      if (i + 1 == args.size() || args[i + 1].empty())
        return make_error("--offline-switch needs a file");
      options.offline_switch = args[++i];
    } else if (a == "--timeout") {
      if (i + 1 == args.size()) return make_error("--timeout needs a number of seconds");
      const std::string& text = args[++i];
      double seconds = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
          seconds < 0 || seconds > 1e9) {
        return make_error("--timeout: not a number of seconds: " + text);
      }
      options.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    } else if (a.size() > 1 && a[0] == '-') {
      return make_error("unknown option " + a);
    } else if (!options.url.empty()) {
      return make_error("more than one URL");
    } else {
      options.url = a;
    }
  }
  return options;
}

}  // namespace duvrel::devhost
