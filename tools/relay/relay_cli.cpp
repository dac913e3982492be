#include "relay/relay.h"

#include <cstdlib>

namespace duvrel::relay {

std::string relay_usage() {
  return "usage: duvrel-relay --relay-connect 127.0.0.1:PORT [--headed] [--browser-log]\n"
         "                    [--device-scale S] [--serve ORIGIN=FOLDER]...\n"
         "  The Linux companion of the Chromium-backed WebView2 runtime: connects to PORT, sends\n"
         "  the token from DUVREL_RELAY_TOKEN, starts a headless browser (--headed: with its\n"
         "  window) and passes DevTools messages between the two. Ends the browser when the\n"
         "  connection closes (exit 0) and the connection when the browser ends (exit 1).\n"
         "  With DUVREL_RELAY_PROFILE=FOLDER in the environment the browser's profile is FOLDER,\n"
         "  kept (a fresh one, removed at the end, without it).\n"
         "  --browser-log   let the browser's own diagnostics through to standard error\n"
         "  --device-scale S\n"
         "                  the browser's device scale (0.25 to 8, e.g. 1.5 for a 144-dpi screen)\n"
         "  --serve ORIGIN=FOLDER\n"
         "                  answer the runtime's requests for ORIGIN from FOLDER, as\n"
         "                  duvrel-devhost --serve does\n";
}

Result<RelayCli> parse_relay_cli(const std::vector<std::string>& args) {
  RelayCli cli;
  bool connect = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headed") {
      cli.headed = true;
    } else if (a == "--browser-log") {
      cli.browser_log = true;
    } else if (a == "--help" || a == "-h") {
      cli.help = true;
    } else if (a == "--device-scale") {
      if (i + 1 == args.size()) return make_error("--device-scale needs a number");
      const std::string& value = args[++i];
      char* end = nullptr;
      const double scale = std::strtod(value.c_str(), &end);
      const bool plain =
          !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos;
      if (!plain || end != value.c_str() + value.size() || !(scale >= 0.25 && scale <= 8)) {
        return make_error("--device-scale takes a number from 0.25 to 8");
      }
      cli.device_scale = value;
    } else if (a == "--serve") {
      if (i + 1 == args.size()) return make_error("--serve needs ORIGIN=FOLDER");
      const std::string& pair = args[++i];
      const std::size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size()) {
        return make_error("--serve takes ORIGIN=FOLDER");
      }
      cli.serve.push_back(pair);
    } else if (a == "--relay-connect") {
      if (i + 1 == args.size()) return make_error("--relay-connect needs 127.0.0.1:PORT");
      cli.address = args[++i];
      connect = true;
    } else {
      return make_error(
          "--relay-connect takes only --headed, --browser-log, --device-scale and --serve");
    }
  }
  if (!connect && !cli.help) return make_error("--relay-connect 127.0.0.1:PORT is needed");
  return cli;
}

}  // namespace duvrel::relay
