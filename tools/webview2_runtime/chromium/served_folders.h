// Origins answered from folders (DUVREL_CHROMIUM_SERVE): the study service as the program would
// meet it, without a network. The runtime only pauses their requests; the companion answers them
// on the Linux side with the development host's --serve code (tools/relay/served_folders.h).
#pragma once

#include <string>
#include <vector>

namespace duvrel::chromium_runtime {

// Whether a served origin owns `url`.
bool is_served(const std::string& url);

// The URL patterns that pause requests to the served origins.
std::vector<std::string> served_url_patterns();

}  // namespace duvrel::chromium_runtime
