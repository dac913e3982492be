// Asset keys: "/" followed by a file's path inside the frontend folder, "/" between segments.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::assets {

// The key under which the file at `path` is looked up. The path is read as a Windows path: "/"
// and "\" both separate segments, empty and "." segments are dropped, ".." segments are kept as
// they are (never resolved), and a leading drive or share prefix ("C:", "\\server\share") is
// kept as written. A path without a root or prefix is taken from the root, so "index.html",
// "/index.html" and "./index.html" all give "/index.html", and the empty path gives "/".
std::string asset_key_from_path(std::string_view path);

}  // namespace duvrel::assets
