// The folder-site router, over a folder held in memory: which file answers, the redirects and
// refusals, and that a refused path never reaches the file system.
#include "net/folder_site.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace duvrel::net {
namespace {

using Kind = FolderEntry::Kind;

struct Folder {
  std::map<std::string, FolderEntry> entries;
  std::vector<std::string> asked;
  FolderReader reader() {
    return [this](const std::string& relative) {
      asked.push_back(relative);
      const auto it = entries.find(relative);
      return it == entries.end() ? FolderEntry{} : it->second;
    };
  }
};

FolderEntry file(const std::string& text) {
  return FolderEntry{Kind::file, std::vector<std::uint8_t>(text.begin(), text.end()), ""};
}
FolderEntry folder() { return FolderEntry{Kind::folder, {}, ""}; }

std::string body(const Response& r) { return std::string(r.body.begin(), r.body.end()); }
std::string header(const Response& r, std::string_view name) {
  return std::string(r.headers.get(name).value_or("(none)"));
}

Folder site() {
  Folder f;
  f.entries[""] = folder();
  f.entries["index.html"] = file("top");
  f.entries["a"] = folder();
  f.entries["a/index.html"] = file("a index");
  f.entries["a/b.css"] = file("b");
  f.entries["home.html"] = file("home");
  f.entries["empty"] = folder();
  f.entries["empty/index.html"] = folder();  // a folder where the page should be
  f.entries["out"] = FolderEntry{Kind::refused, {}, ""};
  f.entries["out.html"] = file("must not answer for out");
  f.entries["broken.txt"] = FolderEntry{Kind::file, {}, "Permission denied"};
  return f;
}

TEST(FolderSite, AnswersFilesFoldersAndCleanAddresses) {
  struct Case {
    const char* path;
    const char* query;
    int status;
    const char* body;
    const char* type;
  };
  const Case cases[] = {
      {"/", "", 200, "top", "text/html; charset=utf-8"},
      {"/a/", "", 200, "a index", "text/html; charset=utf-8"},
      {"/a/b.css", "", 200, "b", "text/css; charset=utf-8"},
      {"/home", "", 200, "home", "text/html; charset=utf-8"},
      {"/home.html", "?x=1", 200, "home", "text/html; charset=utf-8"},
      {"/a", "?x=1", 301, "", "text/plain; charset=utf-8"},
      {"/empty/", "", 404, "not found: /empty/\n", "text/plain; charset=utf-8"},
      {"/missing", "", 404, "not found: /missing\n", "text/plain; charset=utf-8"},
      {"/out", "", 404, "not found: /out\n", "text/plain; charset=utf-8"},
      {"/broken.txt", "", 500, "Permission denied\n", "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    Folder f = site();
    const Response r = answer_from_folder("GET", c.path, c.query, f.reader());
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(body(r), c.body) << c.path;
    EXPECT_EQ(header(r, "Content-Type"), c.type) << c.path;
    EXPECT_EQ(header(r, "Cache-Control"), "no-store") << c.path;
  }
  Folder f = site();
  EXPECT_EQ(header(answer_from_folder("GET", "/a", "?x=1", f.reader()), "Location"), "/a/?x=1");
}

TEST(FolderSite, OnlyGetAndHeadAndHeadHasNoBody) {
  Folder f = site();
  const Response head = answer_from_folder("HEAD", "/a/b.css", "", f.reader());
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(header(head, "Content-Type"), "text/css; charset=utf-8");
  for (const char* method : {"POST", "PUT", "OPTIONS", "get"}) {
    Folder g = site();
    const Response refused = answer_from_folder(method, "/a/b.css", "", g.reader());
    EXPECT_EQ(refused.status, 405) << method;
    EXPECT_EQ(header(refused, "Allow"), "GET, HEAD") << method;
    EXPECT_TRUE(g.asked.empty()) << method;
  }
}

TEST(FolderSite, RefusedPathsNeverReachTheFolder) {
  for (const char* path : {"/../x", "/a/%2e%2e/x", "/.git/config", "/a//b.css", "/a%5cb.css",
                           "/a%00.css", "relative"}) {
    Folder f = site();
    const Response r = answer_from_folder("GET", path, "", f.reader());
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_TRUE(f.asked.empty()) << path;
  }
}

}  // namespace
}  // namespace duvrel::net
