#include "devhost/stop_signals.h"

namespace duvrel::devhost {

volatile sig_atomic_t g_stop_requested = 0;

namespace {

void on_stop_signal(int) { g_stop_requested = 1; }

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace duvrel::devhost
