#include "bridge/permission_set.h"

#include <algorithm>
#include <mutex>

#include "bridge/permission_vocabulary.h"

namespace duvrel::bridge {
namespace {

constexpr std::string_view kManifestPrefix = "core:";
constexpr std::string_view kDefaultSetIdentifier = "default";

// `set_title` -> "set-title".
std::string kebab(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

void add_command_permissions(PermissionManifest& manifest, std::string_view command) {
  const std::string suffix = kebab(command);
  Permission allow;
  allow.identifier = "allow-" + suffix;
  allow.commands_allow.emplace_back(command);
  Permission deny;
  deny.identifier = "deny-" + suffix;
  deny.commands_deny.emplace_back(command);
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
}

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const Glob& g) { return g.matches(label); });
}

}  // namespace

bool context_matches(const GrantContext& context, const RequestOrigin& origin) {
  if (std::holds_alternative<LocalContext>(context)) {
    return std::holds_alternative<LocalOrigin>(origin);
  }
  const auto* remote = std::get_if<RemoteOrigin>(&origin);
  return remote != nullptr && remote->url != nullptr &&
         std::get<RemoteContext>(context).url.matches(*remote->url);
}

std::optional<std::vector<Grant>> resolve_access(const PermissionSet& set,
                                                 std::string_view command_key,
                                                 std::string_view window, std::string_view webview,
                                                 const RequestOrigin& origin) {
  if (auto denied = set.denied.find(command_key); denied != set.denied.end()) {
    for (const Grant& grant : denied->second) {
      if (context_matches(grant.context, origin)) return std::nullopt;
    }
  }
  auto allowed = set.allowed.find(command_key);
  if (allowed == set.allowed.end()) return std::nullopt;
  std::vector<Grant> kept;
  for (const Grant& grant : allowed->second) {
    if (!context_matches(grant.context, origin)) continue;
    if (any_matches(grant.webviews, webview) || any_matches(grant.windows, window)) {
      kept.push_back(grant);
    }
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<std::vector<Grant>> PermissionSet::check_access(std::string_view command_key,
                                                              std::string_view window,
                                                              std::string_view webview,
                                                              const RequestOrigin& origin) const {
  std::lock_guard guard(lock_);
  return resolve_access(*this, command_key, window, webview, origin);
}

PermissionSet make_permission_set() {
  PermissionSet set;

  PermissionManifest core;
  core.default_set.identifier = std::string(kDefaultSetIdentifier);
  core.default_set.permissions.assign(kCoreDefaultSet.begin(), kCoreDefaultSet.end());
  set.manifests.emplace("core", std::move(core));

  for (const GroupVocabulary& group : kGroupVocabularies) {
    PermissionManifest manifest;
    manifest.default_set.identifier = std::string(kDefaultSetIdentifier);
    for (std::string_view command : group.default_commands) {
      manifest.default_set.permissions.push_back("allow-" + kebab(command));
      add_command_permissions(manifest, command);
    }
    for (std::string_view command : group.other_commands)
      add_command_permissions(manifest, command);
    set.manifests.emplace(std::string(kManifestPrefix) + std::string(group.group),
                          std::move(manifest));
  }
  return set;
}

}  // namespace duvrel::bridge
