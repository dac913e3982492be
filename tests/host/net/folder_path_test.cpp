// Which request paths name a file below a served folder, and the type a file gets. Paths are
// tested here as the host receives them: the browser normalises most of what an attacker would
// try, but a host must not rely on that.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/folder_path.h"

namespace duvrel::net {
namespace {

TEST(FolderPaths, RefusesEveryWayOutAndHiddenNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/", ""},
      {"/a/b.css", "a/b.css"},
      {"/a/", "a"},
      {"/caf%C3%A9.txt", "caf\xC3\xA9.txt"},
      {"/a%20b.html", "a b.html"},
      {"/..", std::nullopt},
      {"/a/../b", std::nullopt},
      {"/a/./b", std::nullopt},
      {"/%2e%2e/secret.txt", std::nullopt},
      {"/%2E%2e/secret.txt", std::nullopt},
      {"/a%2f..%2f..%2fsecret.txt", std::nullopt},
      {"/a\\..\\secret.txt", std::nullopt},
      {"/a%5c..%5csecret.txt", std::nullopt},
      {"/.git/config", std::nullopt},
      {"/a/.env", std::nullopt},
      {"/a%00.html", std::nullopt},
      {"//etc/passwd", std::nullopt},
      {"/a//b", std::nullopt},
      {"", std::nullopt},
      {"relative", std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(folder_relative_path(path), expected) << path;
  }
}

TEST(FolderTypes, ByExtensionInAnyCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/index.html", "text/html; charset=utf-8"},
      {"x.HTM", "text/html; charset=utf-8"},
      {"s.css", "text/css; charset=utf-8"},
      {"m.mjs", "text/javascript; charset=utf-8"},
      {"d.json", "application/json"},
      {"i.svg", "image/svg+xml"},
      {"i.PNG", "image/png"},
      {"f.woff2", "font/woff2"},
      {"w.wasm", "application/wasm"},
      // The local origin's types, in the one table both share.
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"s.less", "text/css; charset=utf-8"},
      {"t.txt", "text/plain; charset=utf-8"},
      {"README", "application/octet-stream"},
      {"dir.d/README", "application/octet-stream"},
      {"a.unknown", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(folder_content_type(name), type) << name;
}

}  // namespace
}  // namespace duvrel::net
