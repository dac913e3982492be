// What pages may call: the permission set. Grants are resolved per command key, window label,
// web view label and request origin. In this program the grant tables are empty, so every
// checked command is refused; the set still carries the built-in permission vocabulary.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/glob.h"
#include "bridge/movable_mutex.h"
#include "bridge/request_origin.h"
#include "bridge/url_pattern.h"

namespace duvrel::bridge {

struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
  std::optional<nlohmann::json> scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::string> version;
};

// A named list of permission identifiers.
struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  PermissionGroup default_set;  // identifier "default"
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> named_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

// Which origins a grant covers.
struct LocalContext {};
struct RemoteContext {
  UrlPattern url;
};
using GrantContext = std::variant<LocalContext, RemoteContext>;

struct Grant {
  GrantContext context;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  std::optional<std::uint64_t> scope_id;
};

// Allowed and denied scope values; never populated in this program.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

class PermissionSet {
 public:
  std::map<std::string, PermissionManifest, std::less<>> manifests;
  GrantTable allowed;
  GrantTable denied;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
  // No manifest describes application commands, so the gate lets a local origin call them.
  bool has_application_manifest = false;

  // Resolves access under the set's lock, held for the two lookups only; the kept grants are
  // copied out so that nothing is dispatched while the lock is held. Nothing: refused.
  std::optional<std::vector<Grant>> check_access(std::string_view command_key,
                                                 std::string_view window, std::string_view webview,
                                                 const RequestOrigin& origin) const;

 private:
  MovableMutex lock_;
};

// The resolution itself, without the lock: denials first (context only), then the grants whose
// context matches and whose web view or window patterns match, in table order.
std::optional<std::vector<Grant>> resolve_access(const PermissionSet& set,
                                                 std::string_view command_key,
                                                 std::string_view window, std::string_view webview,
                                                 const RequestOrigin& origin);

bool context_matches(const GrantContext& context, const RequestOrigin& origin);

// The program's permission set: the ten permission manifests and empty grant tables.
PermissionSet make_permission_set();

}  // namespace duvrel::bridge
