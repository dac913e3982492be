#include <gtest/gtest.h>

#include <string_view>

#include "assets/asset_key.h"

namespace duvrel::assets {
namespace {

TEST(AssetKey, FromWindowsPaths) {
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"./index.html", "/index.html"},
      {"\\index.html", "/index.html"},
      {"a\\b.css", "/a/b.css"},
      {"a//b/./c", "/a/b/c"},
      {"a/../index.html", "/a/../index.html"},  // ".." is kept, never resolved
      {"../../etc/passwd", "/../../etc/passwd"},
      {"..", "/.."},
      {"", "/"},
      {"/", "/"},
      {".", "/"},
      {"//", "/"},
      {"a/", "/a"},
      {"a/.", "/a"},
      {"./././", "/"},
      {"x.html/index.html", "/x.html/index.html"},
      {"caf\xC3\xA9 menu.html", "/caf\xC3\xA9 menu.html"},  // bytes pass through as they are
      {"...", "/..."},
      // Drive and share prefixes are written as they stand.
      {"C:/index.html", "C:/index.html"},
      {"c:\\a\\b", "c:/a/b"},
      {"C:index.html", "C:index.html"},  // drive-relative: no root
      {"C:\\", "C:"},
      {"C:", "C:"},
      {"\\\\server\\share\\a.txt", "\\\\server\\share/a.txt"},
      {"//server/share", "//server/share"},
      {"//server", "/server"},  // no share: not a prefix
      {"\\\\?\\C:\\x", "\\\\?\\C:/x"},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe/x"},
      {"\\\\?\\UNC\\srv\\sh\\f", "\\\\?\\UNC\\srv\\sh/f"},
      {"1:/x", "/1:/x"},  // a digit is no drive letter
  };
  for (const Case& c : cases) EXPECT_EQ(asset_key_from_path(c.path), c.key) << c.path;
}

}  // namespace
}  // namespace duvrel::assets
