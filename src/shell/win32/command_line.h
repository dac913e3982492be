// The process's command-line arguments, split by the usual Windows rules. Captured at start-up and
// read by nothing: the program ignores its arguments.
#pragma once

#include <string>
#include <vector>

namespace duvrel::shell {

std::vector<std::string> capture_arguments();

}  // namespace duvrel::shell
