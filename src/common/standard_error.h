// Whether anyone can read what the process writes to standard error. A program started from the
// Start menu or Explorer has none (no handle), or a handle to nothing that keeps text (the NUL
// device): a report written there reaches nobody, so it has to be shown instead.
#pragma once

namespace duvrel {

// True for a file, a pipe or a console; false without a handle or for anything else.
bool standard_error_usable() noexcept;

}  // namespace duvrel
