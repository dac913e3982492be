// What pages may call. Placeholder shape until the permission tables land.
#pragma once

namespace duvrel::bridge {

struct PermissionSet {};

inline PermissionSet make_permission_set() { return {}; }

}  // namespace duvrel::bridge
