// What duvrel-devhost sets up before its loop: the display check, the folder behind --serve, the
// browser with interception, downloads and the bridge, and the first page. Shared with the
// start-time measurement so that it measures exactly this.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "devhost/cli_options.h"
#include "devhost/folder_origin.h"
#include "devhost/host.h"
#include "shell/engine_bridge.h"

namespace duvrel::devhost {

// Why a window cannot open here (one line, with the way out), or nothing.
std::optional<std::string> display_problem(const CliOptions& options);

// The address the web view starts at: the URL given, else the service start address.
std::string start_address(const CliOptions& options);

// Whether --offline-switch names a file that exists now.
bool offline_switch_on(const CliOptions& options);

struct Launch {
  std::optional<FolderOrigin> folder;  // declared before the host, which answers from it
  std::unique_ptr<Host> host;
  Host::FirstPage first_page;
};

// Starts the browser for `options` with `bridge` (which must outlive the result) and opens the
// first page. `console`, when given, receives the page's console from the first document on.
Result<std::unique_ptr<Launch>> launch(const CliOptions& options, shell::EngineBridge& bridge,
                                       Host::ConsoleSink console = {});

}  // namespace duvrel::devhost
