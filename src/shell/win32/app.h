// Start-up and the event loop of the Windows program.
#pragma once

namespace duvrel::shell {

// Runs the program from start-up to the end of the event loop; returns the exit status only
// where the loop does not end the process itself.
int run();

}  // namespace duvrel::shell
