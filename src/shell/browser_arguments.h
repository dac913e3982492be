// The command-line arguments a web view's browser process is started with.
#pragma once

#include <string>

#include "shell/window_entry.h"

namespace duvrel::shell {

// The entry's additional arguments, unchanged, when it has them; otherwise the fixed feature
// switches, autoplay without a gesture, and the entry's proxy (HTTP or SOCKS5).
std::string browser_arguments(const WindowEntry& entry);

}  // namespace duvrel::shell
