// The development host's command line:
//   duvrel-devhost [--headless] [--console] [--timeout SECONDS] [--browser-log] [--serve DIR]
//                  [--crash-on TEXT] [--offline-switch FILE] [URL]
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace duvrel::devhost {

struct CliOptions {
  bool headless = false;
  bool console = false;      // print the page's console messages on standard output
  bool browser_log = false;  // let the browser's own diagnostics through to standard error
  std::optional<std::chrono::milliseconds> timeout;  // counted from the first navigation
  std::string url;                                   // empty: the service start address
  std::string serve;  // a folder that answers for the service origin; empty: none
  // A test hook: the page's renderer is crashed (Page.crash) whenever a console line contains
  // this, so that a page that crashes on every load can be made.
  std::string crash_on;
  // While this file exists, the served origin answers as with no network (Host::set_offline).
  std::string offline_switch;
  bool help = false;
};

// `args` without the program name.
Result<CliOptions> parse_cli(const std::vector<std::string>& args);

std::string cli_usage();

}  // namespace duvrel::devhost
