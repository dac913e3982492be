#include "relay/served_folders.h"

#include <utility>

#include "devtools/fetch.h"
#include "devtools/json.h"
#include "net/url.h"

namespace duvrel::relay {

using devtools::Json;

namespace {
constexpr std::string_view kRequestPrefix = R"({"relay":"serve")";
}  // namespace

Result<ServedFolders> ServedFolders::open(const std::vector<std::string>& pairs) {
  ServedFolders served;
  for (const std::string& pair : pairs) {
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size()) {
      return make_error("--serve takes ORIGIN=FOLDER");
    }
    // Kept as the URL parser serialises it, as the runtime compares it.
    auto url = net::Url::parse(pair.substr(0, eq));
    if (!url || url->origin() == "null") return make_error("--serve: not an origin");
    auto folder = devhost::FolderOrigin::open(pair.substr(eq + 1), url->origin());
    if (!folder) return folder.error();
    served.folders_.push_back(std::move(folder).value());
  }
  return served;
}

bool ServedFolders::is_request(std::string_view message) {
  return message.substr(0, kRequestPrefix.size()) == kRequestPrefix;
}

std::optional<std::string> ServedFolders::answer(std::string_view message) {
  const std::optional<Json> request = devtools::parse_json(message);
  if (!request) return std::nullopt;
  const std::string request_id = devtools::string_member(*request, "requestId");
  if (request_id.empty()) return std::nullopt;
  net::Request r;
  r.url = devtools::string_member(*request, "url");
  r.method = devtools::string_member(*request, "method");
  Json command{{"id", next_id_--}};
  command["method"] = "Fetch.continueRequest";
  command["params"] = Json{{"requestId", request_id}};
  for (const devhost::FolderOrigin& folder : folders_) {
    if (!folder.owns(r.url)) continue;
    command["method"] = "Fetch.fulfillRequest";
    command["params"] = devtools::fulfil_params(request_id, folder.answer(r));
    break;
  }
  return devtools::to_wire(command);
}

}  // namespace duvrel::relay
