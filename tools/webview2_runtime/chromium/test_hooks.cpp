// Test hooks. Served requests made to go wrong: an HTTP error status (DUVREL_CHROMIUM_STATUS), or
// the network behind another address (DUVREL_CHROMIUM_FORWARD), such as a loopback server whose
// certificate the browser does not trust, so the page's navigation fails as the service's would.
// And a script run in the top document from a file (DUVREL_CHROMIUM_EVALUATE), as a test would
// type it into a console.
#include <cstdlib>

#include "chromium_engine.h"
#include "devtools/base64.h"
#include "runtime_config.h"

namespace duvrel::chromium_runtime {
namespace {

using standin::record;

const AddressRule* rule_for(const std::vector<AddressRule>& rules, const std::string& url) {
  for (const AddressRule& rule : rules) {
    if (url.compare(0, rule.prefix.size(), rule.prefix) == 0) return &rule;
  }
  return nullptr;
}

}  // namespace

bool ChromiumEngine::serve_fault(const std::string& request_id, const std::string& url) {
  const RuntimeConfig& config = runtime_config();
  if (const AddressRule* rule = rule_for(config.statuses, url)) {
    const std::int64_t status = std::atoll(rule->value.c_str());
    const std::string body =
        "<!doctype html><title>" + rule->value + "</title><h1>" + rule->value + "</h1>";
    record({{"event", "served_status"}, {"url", url}, {"status", status}});
    fulfill(request_id, status, "Test status",
            Json::array({Json::array({"Content-Type", "text/html; charset=utf-8"})}),
            devtools::base64_encode(std::vector<std::uint8_t>(body.begin(), body.end())));
    return true;
  }
  if (const AddressRule* rule = rule_for(config.forwards, url)) {
    const std::string target = rule->value + url.substr(rule->prefix.size());
    record({{"event", "served_forward"}, {"url", url}, {"target", target}});
    devtools_->send("", "Fetch.continueRequest", {{"requestId", request_id}, {"url", target}});
    return true;
  }
  return false;
}

void ChromiumEngine::watch_evaluate_file() {
  const std::wstring& path = runtime_config().evaluate_path;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.append(buffer, got);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    if (devtools_ && !page_session_.empty()) {
      record({{"event", "evaluate_file"}, {"bytes", text.size()}});
      devtools_->send(page_session_, "Runtime.evaluate", {{"expression", text}});
    }
  }
  standin::post_after(200, [this] { watch_evaluate_file(); });
}

}  // namespace duvrel::chromium_runtime
