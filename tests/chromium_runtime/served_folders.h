// Origins answered from folders (DUVREL_CHROMIUM_SERVE): the study service as the program would
// meet it, without a network. The same paths as the development host's --serve: a folder asks
// for a trailing slash and answers its index.html, /home answers home.html, and nothing outside
// the folder is ever read (the shared path rules refuse dot segments, hidden names and
// backslashes before the file system is asked).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duvrel::chromium_runtime {

struct FolderAnswer {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Whether a served origin owns `url`, and if so its answer.
std::optional<FolderAnswer> answer_from_served_folder(const std::string& url,
                                                      const std::string& method);

// The URL patterns that pause requests to the served origins.
std::vector<std::string> served_url_patterns();

}  // namespace duvrel::chromium_runtime
