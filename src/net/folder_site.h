// How a folder answers for a web origin: one router for every host that serves a folder (the
// development host's --serve, the relay companion's served folders), so that all of them answer
// the same paths the same way. The file system is reached only through `read`, which the host
// gives: it decides how a path is confined to the folder.
//
//   only GET and HEAD         405 otherwise, with Allow
//   /a/b.css                  the file a/b.css, typed by its extension (folder_path.h)
//   /a/                       a/index.html
//   /a                        a is a folder: 301 to /a/ (the query kept); a is missing: a.html
//   anything else             404, and every path folder_relative_path refuses
// Answers are not cached (Cache-Control: no-store): edits show on reload.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"

namespace duvrel::net {

// What the folder holds at a relative path ('/'-separated, "" for the folder itself). A file
// comes with its bytes, or with why they could not be read.
struct FolderEntry {
  // refused: there, but not to be opened (a step out of the folder): no a.html in its place.
  enum class Kind { missing, refused, file, folder } kind = Kind::missing;
  std::vector<std::uint8_t> bytes;
  std::string error;  // a file that could not be read: why
};
using FolderReader = std::function<FolderEntry(const std::string& relative)>;

// The answer to `method` on `path` (the URL's path, percent-encoded as sent) with `query` (""
// or "?...").
Response answer_from_folder(std::string_view method, std::string_view path, std::string_view query,
                            const FolderReader& read);

}  // namespace duvrel::net
