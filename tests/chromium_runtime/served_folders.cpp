#include "served_folders.h"

#include <windows.h>

#include "../standin/standin.h"
#include "net/folder_path.h"
#include "net/url.h"
#include "runtime_config.h"

namespace duvrel::chromium_runtime {
namespace {

enum class Found { missing, file, folder };

Found look_up(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Found::missing;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Found::folder : Found::file;
}

std::optional<std::string> read_file(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &read, nullptr) != FALSE) && read > 0) {
    bytes.append(chunk, read);
  }
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

FolderAnswer text_answer(int status, std::string reason, std::string text) {
  FolderAnswer answer;
  answer.status = status;
  answer.reason = std::move(reason);
  answer.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  answer.body = std::move(text);
  return answer;
}

bool ends_with_slash(const std::string& path) { return !path.empty() && path.back() == '/'; }

FolderAnswer answer(const ServedFolder& served, const net::Url& url, const std::string& method) {
  if (method != "GET" && method != "HEAD") {
    FolderAnswer refused = text_answer(405, "Method Not Allowed", "");
    refused.headers.push_back({"Allow", "GET, HEAD"});
    return refused;
  }
  const std::string path = url.pathname();
  const std::string query_text = url.search();
  const std::string not_found = "not found: " + path + "\n";
  const std::optional<std::string> relative = net::folder_relative_path(path);
  if (!relative) return text_answer(404, "Not Found", not_found);

  auto full = [&](const std::string& name) {
    std::wstring result = served.folder;
    if (!name.empty()) result += L"\\" + standin::wide(name);
    for (wchar_t& c : result) {
      if (c == L'/') c = L'\\';
    }
    return result;
  };
  std::string file = *relative;
  Found found = look_up(full(file));
  if (found == Found::folder) {
    if (!ends_with_slash(path)) {
      // Relative links in the folder's page must resolve inside the folder.
      FolderAnswer moved = text_answer(301, "Moved Permanently", "");
      moved.headers.push_back({"Location", path + "/" + query_text});
      return moved;
    }
    file = file.empty() ? "index.html" : file + "/index.html";
    found = look_up(full(file));
  } else if (found == Found::missing && !file.empty() && !ends_with_slash(path)) {
    file += ".html";  // clean addresses: /home answers home.html
    found = look_up(full(file));
  }
  if (found != Found::file) return text_answer(404, "Not Found", not_found);
  std::optional<std::string> bytes = read_file(full(file));
  if (!bytes) return text_answer(500, "Internal Server Error", "cannot read " + file + "\n");
  FolderAnswer ok;
  ok.headers = {{"Content-Type", std::string(net::folder_content_type(file))},
                {"Cache-Control", "no-store"}};
  if (method == "GET") ok.body = std::move(*bytes);
  return ok;
}

}  // namespace

std::optional<FolderAnswer> answer_from_served_folder(const std::string& url,
                                                      const std::string& method) {
  auto parsed = net::Url::parse(url);
  if (!parsed) return std::nullopt;
  const std::string origin = parsed->origin();
  for (const ServedFolder& served : runtime_config().served) {
    if (origin == served.origin) return answer(served, *parsed, method);
  }
  return std::nullopt;
}

std::vector<std::string> served_url_patterns() {
  std::vector<std::string> patterns;
  for (const ServedFolder& served : runtime_config().served)
    patterns.push_back(served.origin + "/*");
  return patterns;
}

}  // namespace duvrel::chromium_runtime
