#include "served_folders.h"

#include "net/url.h"
#include "runtime_config.h"

namespace duvrel::chromium_runtime {

bool is_served(const std::string& url) {
  auto parsed = net::Url::parse(url);
  if (!parsed) return false;
  const std::string origin = parsed->origin();
  for (const ServedFolder& served : runtime_config().served) {
    if (origin == served.origin) return true;
  }
  return false;
}

std::vector<std::string> served_url_patterns() {
  std::vector<std::string> patterns;
  for (const ServedFolder& served : runtime_config().served)
    patterns.push_back(served.origin + "/*");
  return patterns;
}

}  // namespace duvrel::chromium_runtime
