// The development host's bridge: the core's WebViewBridge, from the program's own start-up
// assembly.
#pragma once

#include <memory>
#include <string>

#include "shell/engine_bridge.h"

namespace duvrel::devhost {

// The bridge for the host's one web view, which starts at `start_address`.
std::unique_ptr<shell::EngineBridge> make_bridge(const std::string& start_address);

}  // namespace duvrel::devhost
