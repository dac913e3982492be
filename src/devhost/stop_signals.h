// Ctrl+C, kill and a closed terminal end the Linux programs' loops cleanly (the browser and its
// profile are removed on the way out) instead of killing them where they stand.
#pragma once

#include <signal.h>

namespace duvrel::devhost {

// Set once SIGINT, SIGTERM or SIGHUP arrived; the loops poll it.
extern volatile sig_atomic_t g_stop_requested;

// Installs the handlers without SA_RESTART, so a loop's poll returns at once and sees the flag.
void install_stop_handlers();

}  // namespace duvrel::devhost
