// The one place where the development host gets its bridge: replace make_bridge.cpp to plug in
// the core's real bridge.
#pragma once

#include <memory>
#include <string>

#include "shell/engine_bridge.h"

namespace duvrel::devhost {

// The bridge for the host's one web view, which starts at `start_address`.
std::unique_ptr<shell::EngineBridge> make_bridge(const std::string& start_address);

}  // namespace duvrel::devhost
