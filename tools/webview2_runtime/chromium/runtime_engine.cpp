// This runtime's engine: the browser.
#include "chromium_engine.h"

namespace duvrel::standin {

Engine& engine() {
  // Never destroyed: the browser connection's reading thread may still post work at exit, and
  // the companion ends the browser when this process's socket closes.
  static auto* instance = new chromium_runtime::ChromiumEngine();
  return *instance;
}

}  // namespace duvrel::standin
