// The step both transports end in: invoke-key check, permission gate, then the command's
// handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/invoke.h"
#include "bridge/permission_set.h"
#include "bridge/plugin_registry.h"
#include "bridge/request_origin.h"
#include "bridge/webview_context.h"

namespace duvrel::bridge {

// What the bridge shares across web views for the whole process; borrowed, not owned.
struct BridgeState {
  std::string_view invoke_key;
  const PermissionSet& permissions;
  const PluginRegistry& plugins;
};

// The permission gate for one request. Returns the refusal text ("Command {} not allowed by
// ACL" with the key as received, cut after 1 KiB), or nothing when the request may go on. The
// permission set's lock is held only inside this call.
std::optional<std::string> apply_gate(const PermissionSet& permissions,
                                      std::string_view command_key, const WebViewContext& webview,
                                      const RequestOrigin& origin);

DispatchOutcome dispatch(const InvokeRequest& request, const WebViewContext& webview,
                         const BridgeState& state);

}  // namespace duvrel::bridge
