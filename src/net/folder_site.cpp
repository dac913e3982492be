#include "net/folder_site.h"

#include <optional>
#include <utility>

#include "net/folder_path.h"

namespace duvrel::net {
namespace {

Response text_answer(std::uint16_t status, std::string_view text) {
  Response response;
  response.status = status;
  response.headers.append("Content-Type", "text/plain; charset=utf-8");
  response.headers.append("Cache-Control", "no-store");
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

Response answer_from_folder(std::string_view method, std::string_view path, std::string_view query,
                            const FolderReader& read) {
  if (method != "GET" && method != "HEAD") {
    Response refused = text_answer(405, "only GET and HEAD are served from the folder\n");
    refused.headers.append("Allow", "GET, HEAD");
    return refused;
  }
  const std::string not_found = "not found: " + std::string(path) + "\n";
  const std::optional<std::string> relative = folder_relative_path(path);
  if (!relative) return text_answer(404, not_found);

  using Kind = FolderEntry::Kind;
  std::string file = *relative;
  FolderEntry entry = read(file);
  if (entry.kind == Kind::folder) {
    if (!path.ends_with('/')) {
      // Relative links in the folder's page must resolve inside the folder.
      Response moved = text_answer(301, "");
      moved.headers.append("Location", std::string(path) + "/" + std::string(query));
      return moved;
    }
    file = file.empty() ? "index.html" : file + "/index.html";
    entry = read(file);
  } else if (entry.kind == Kind::missing && !file.empty() && !path.ends_with('/')) {
    // Clean addresses: /home answers home.html.
    file += ".html";
    entry = read(file);
  }
  // Whatever could not be opened (a step out of the folder included) is simply not there.
  if (entry.kind != Kind::file) return text_answer(404, not_found);
  if (!entry.error.empty()) return text_answer(500, entry.error + "\n");

  Response response;
  response.headers.append("Content-Type", folder_content_type(file));
  response.headers.append("Cache-Control", "no-store");
  if (method == "GET") response.body = std::move(entry.bytes);
  return response;
}

}  // namespace duvrel::net
