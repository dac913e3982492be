#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/permission_set.h"
#include "net/url.h"

namespace duvrel::bridge {
namespace {

std::vector<Glob> globs(std::initializer_list<const char*> patterns) {
  std::vector<Glob> out;
  for (const char* p : patterns) out.push_back(*Glob::compile(p));
  return out;
}

Grant local_grant(std::initializer_list<const char*> windows,
                  std::initializer_list<const char*> webviews, std::uint64_t scope = 0) {
  return Grant{LocalContext{}, globs(windows), globs(webviews), scope};
}

Grant remote_grant(const char* pattern, std::initializer_list<const char*> windows,
                   std::initializer_list<const char*> webviews, std::uint64_t scope = 0) {
  return Grant{RemoteContext{*UrlPattern::parse(pattern)}, globs(windows), globs(webviews), scope};
}

// Remote origins borrow their URL; these live for the whole test program.
RequestOrigin remote(const char* url) {
  static std::vector<std::unique_ptr<net::Url>> urls;
  urls.push_back(std::make_unique<net::Url>(*net::Url::parse(url)));
  return RemoteOrigin{urls.back().get()};
}

std::vector<std::uint64_t> scopes(const std::optional<std::vector<Grant>>& grants) {
  std::vector<std::uint64_t> out;
  if (grants) {
    for (const Grant& g : *grants) out.push_back(g.scope_id.value_or(0));
  }
  return out;
}

constexpr const char* kKey = "plugin:window|set_title";

TEST(ResolveAccess, ContextDecidesBetweenLocalAndRemote) {
  PermissionSet local_only;
  local_only.allowed[kKey] = {local_grant({"*"}, {})};
  EXPECT_TRUE(resolve_access(local_only, kKey, "main", "main", LocalOrigin{}));
  EXPECT_FALSE(resolve_access(local_only, kKey, "main", "main", remote("https://example.com/")));
  EXPECT_FALSE(resolve_access(local_only, kKey, "main", "main", RemoteOrigin{}));

  PermissionSet remote_only;
  remote_only.allowed[kKey] = {remote_grant("https://example.com/*", {"*"}, {})};
  EXPECT_FALSE(resolve_access(remote_only, kKey, "main", "main", LocalOrigin{}));
  EXPECT_TRUE(resolve_access(remote_only, kKey, "main", "main", remote("https://example.com/a")));
  // The pattern still has to match the URL.
  EXPECT_FALSE(resolve_access(remote_only, kKey, "main", "main", remote("https://example.org/a")));
  EXPECT_FALSE(resolve_access(remote_only, kKey, "main", "main", remote("http://example.com/a")));
  // An origin that could not be read as a URL matches no pattern, not even "*".
  PermissionSet any_remote;
  any_remote.allowed[kKey] = {Grant{RemoteContext{*UrlPattern::compile({})}, globs({"*"}), {}}};
  EXPECT_TRUE(resolve_access(any_remote, kKey, "main", "main", remote("https://x.test/")));
  EXPECT_FALSE(resolve_access(any_remote, kKey, "main", "main", RemoteOrigin{}));
}

TEST(ResolveAccess, MatchingDenialWinsWhateverTheLabels) {
  PermissionSet set;
  set.allowed[kKey] = {local_grant({"*"}, {"*"}), remote_grant("https://*/*", {"*"}, {"*"})};
  // The denial's own labels match nothing; only its context counts.
  set.denied[kKey] = {local_grant({"no-such-window"}, {"no-such-webview"})};
  EXPECT_FALSE(resolve_access(set, kKey, "main", "main", LocalOrigin{}));
  // A denial whose context does not match the origin leaves the grants alone.
  EXPECT_TRUE(resolve_access(set, kKey, "main", "main", remote("https://example.com/")));

  set.denied[kKey] = {remote_grant("https://example.com/*", {}, {})};
  EXPECT_FALSE(resolve_access(set, kKey, "main", "main", remote("https://example.com/x")));
  EXPECT_TRUE(resolve_access(set, kKey, "main", "main", remote("https://other.com/x")));
  EXPECT_TRUE(resolve_access(set, kKey, "main", "main", LocalOrigin{}));
  // A denial for another key does not matter.
  set.denied.clear();
  set.denied["plugin:window|close"] = {local_grant({}, {})};
  EXPECT_TRUE(resolve_access(set, kKey, "main", "main", LocalOrigin{}));
}

TEST(ResolveAccess, LabelsAndTableOrder) {
  PermissionSet set;
  set.allowed[kKey] = {
      local_grant({"main"}, {}, 1),         // window pattern
      local_grant({"other"}, {"main"}, 2),  // web view pattern matches though window does not
      local_grant({"Main"}, {"MAIN"}, 3),   // case-sensitive: never
      local_grant({"ma*"}, {}, 4),         local_grant({}, {}, 5),  // no patterns: never
  };
  EXPECT_EQ(scopes(resolve_access(set, kKey, "main", "main", LocalOrigin{})),
            (std::vector<std::uint64_t>{1, 2, 4}));
  EXPECT_EQ(scopes(resolve_access(set, kKey, "settings", "main", LocalOrigin{})),
            (std::vector<std::uint64_t>{2}));
  EXPECT_FALSE(resolve_access(set, kKey, "settings", "side", LocalOrigin{}));
  // No entry for the key, or a key that only shares a prefix: refused.
  EXPECT_FALSE(resolve_access(set, "plugin:window|set_titl", "main", "main", LocalOrigin{}));
  EXPECT_FALSE(resolve_access(set, "plugin:window|set_title|x", "main", "main", LocalOrigin{}));
}

TEST(ResolveAccess, CheckAccessTakesTheLockAndCopiesGrantsOut) {
  PermissionSet set;
  set.allowed[kKey] = {local_grant({"main"}, {}, 9)};
  std::optional<std::vector<Grant>> grants = set.check_access(kKey, "main", "main", LocalOrigin{});
  set.allowed.clear();  // the copies stay valid
  EXPECT_EQ(scopes(grants), std::vector<std::uint64_t>{9});
  // Twice in a row: the lock was released.
  EXPECT_FALSE(set.check_access(kKey, "main", "main", LocalOrigin{}));
}

}  // namespace
}  // namespace duvrel::bridge
