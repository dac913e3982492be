#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "bridge/permission_set.h"
#include "manifest/manifest.h"

namespace duvrel::bridge {
namespace {

const PermissionManifest& manifest_of(const PermissionSet& set, const std::string& key) {
  auto it = set.manifests.find(key);
  EXPECT_NE(it, set.manifests.end()) << key;
  return it->second;
}

TEST(PermissionSet, TheProgramsSetGrantsNothingAndHasNoApplicationManifest) {
  const PermissionSet set = manifest::build_manifest(assets::AssetTable{}).permissions;
  EXPECT_TRUE(set.allowed.empty());
  EXPECT_TRUE(set.denied.empty());
  EXPECT_TRUE(set.command_scopes.empty());
  EXPECT_TRUE(set.global_scopes.empty());
  EXPECT_FALSE(set.has_application_manifest);
  EXPECT_EQ(set.manifests.size(), 10u);
}

TEST(PermissionSet, VocabularyCounts) {
  const PermissionSet set = make_permission_set();
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : set.manifests) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                            "core:menu", "core:path", "core:resources", "core:tray",
                                            "core:webview", "core:window"}));

  const std::vector<std::pair<std::string, std::size_t>> commands = {
      {"core:app", 18},  {"core:event", 4},    {"core:image", 5},
      {"core:menu", 22}, {"core:path", 9},     {"core:resources", 1},
      {"core:tray", 16}, {"core:webview", 18}, {"core:window", 79}};
  std::size_t total_permissions = 0;
  std::set<std::string> all_commands;
  for (const auto& [key, count] : commands) {
    const PermissionManifest& m = manifest_of(set, key);
    EXPECT_EQ(m.permissions.size(), 2 * count) << key;
    total_permissions += m.permissions.size();
    for (const auto& [id, permission] : m.permissions) {
      EXPECT_EQ(id, permission.identifier);
      EXPECT_FALSE(permission.description || permission.scope || permission.platforms ||
                   permission.version)
          << id;
      // Exactly one command, allowed by "allow-", denied by "deny-".
      const bool allow = id.rfind("allow-", 0) == 0;
      ASSERT_TRUE(allow || id.rfind("deny-", 0) == 0) << id;
      const auto& listed = allow ? permission.commands_allow : permission.commands_deny;
      const auto& other = allow ? permission.commands_deny : permission.commands_allow;
      ASSERT_EQ(listed.size(), 1u) << id;
      EXPECT_TRUE(other.empty()) << id;
      std::string dashed = listed[0];
      for (char& c : dashed) c = c == '_' ? '-' : c;
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + dashed);
      all_commands.insert(key + "|" + listed[0]);
    }
    EXPECT_TRUE(m.named_sets.empty());
    EXPECT_FALSE(m.global_scope_schema.has_value());
    EXPECT_EQ(m.default_set.identifier, "default");
    EXPECT_EQ(m.default_set.description, "");
    // Every default entry is one of the manifest's allow- permissions.
    for (const std::string& id : m.default_set.permissions) {
      EXPECT_TRUE(m.permissions.count(id) == 1 && id.rfind("allow-", 0) == 0) << id;
    }
  }
  EXPECT_EQ(total_permissions, 344u);
  EXPECT_EQ(all_commands.size(), 172u);
  EXPECT_TRUE(manifest_of(set, "core").permissions.empty());
}

TEST(PermissionSet, DefaultSetsInOrder) {
  const PermissionSet set = make_permission_set();
  EXPECT_EQ(manifest_of(set, "core").default_set.permissions,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(
      manifest_of(set, "core:app").default_set.permissions,
      (std::vector<std::string>{"allow-version", "allow-name", "allow-duvrel-version",
                                "allow-identifier", "allow-bundle-type", "allow-register-listener",
                                "allow-remove-listener", "allow-supports-multiple-windows"}));
  EXPECT_EQ(
      manifest_of(set, "core:event").default_set.permissions,
      (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  EXPECT_EQ(manifest_of(set, "core:webview").default_set.permissions,
            (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                      "allow-webview-size", "allow-internal-toggle-devtools"}));
  const std::vector<std::pair<std::string, std::size_t>> default_sizes = {
      {"core:app", 8},   {"core:event", 4},   {"core:image", 5},
      {"core:menu", 22}, {"core:path", 9},    {"core:resources", 1},
      {"core:tray", 16}, {"core:webview", 4}, {"core:window", 28}};
  for (const auto& [key, size] : default_sizes) {
    EXPECT_EQ(manifest_of(set, key).default_set.permissions.size(), size) << key;
  }
  const auto& window = manifest_of(set, "core:window").default_set.permissions;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  const auto& menu = manifest_of(set, "core:menu").default_set.permissions;
  EXPECT_EQ(menu[17], "allow-set-as-windows-menu-for-nsapp");
}

TEST(PermissionSet, ExactIdentifiers) {
  const PermissionSet set = make_permission_set();
  const auto& window = manifest_of(set, "core:window").permissions;
  ASSERT_EQ(window.count("allow-start-dragging"), 1u);
  EXPECT_EQ(window.at("allow-start-dragging").commands_allow,
            std::vector<std::string>{"start_dragging"});
  EXPECT_EQ(window.at("deny-set-title").commands_deny, std::vector<std::string>{"set_title"});
  EXPECT_EQ(window.count("allow-set-visible-on-all-workspaces"), 1u);
  const auto& app = manifest_of(set, "core:app").permissions;
  EXPECT_EQ(app.at("deny-duvrel-version").commands_deny,
            std::vector<std::string>{"duvrel_version"});
  EXPECT_EQ(app.count("allow-fetch-data-store-identifiers"), 1u);
  EXPECT_EQ(manifest_of(set, "core:resources").permissions.count("deny-close"), 1u);
  EXPECT_EQ(manifest_of(set, "core:tray").permissions.count("allow-set-icon-with-as-template"), 1u);
}

TEST(PermissionSet, MovesWithTheManifest) {
  PermissionSet set = make_permission_set();
  PermissionSet moved = std::move(set);
  // The moved-to set is usable: its lock is its own.
  EXPECT_FALSE(moved.check_access("plugin:window|title", "main", "main", LocalOrigin{}));
  EXPECT_EQ(moved.manifests.size(), 10u);
}

}  // namespace
}  // namespace duvrel::bridge
