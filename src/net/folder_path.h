// How a folder answers for a web origin, in the parts that do not touch the file system: which
// request paths name a file below the folder, and the Content-Type a file gets by its name.
// Shared by every host that serves a folder, so that all of them refuse the same paths.
//
// A request path names a file below the folder, after percent-decoding. ".." or "." segments,
// hidden names (".git"), empty segments, encoded slashes that would make such segments,
// backslashes and NUL bytes are refused before the file system is asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duvrel::net {

// The request path (no query, no fragment) as a relative path below the folder, with '/'
// separators, or nothing when it is refused. The empty text stands for the folder itself.
std::optional<std::string> folder_relative_path(std::string_view url_path);

// The Content-Type for a file name (or a path ending in one), by its extension in any case, from
// the table the local origin shares (net/extension_types.h); text types are UTF-8.
std::string folder_content_type(std::string_view file_name);

}  // namespace duvrel::net
