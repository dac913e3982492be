#include "bridge/dispatch.h"

#include "bridge/command_key.h"
#include "bridge/invoke_key_check.h"
#include "bridge/message_limits.h"
#include "bridge/page_names.h"
#include "bridge/protocol_texts.h"

namespace duvrel::bridge {

std::optional<std::string> apply_gate(const PermissionSet& permissions,
                                      std::string_view command_key, const WebViewContext& webview,
                                      const RequestOrigin& origin) {
  const CommandKey key = parse_command_key(command_key);
  // Application commands have no manifest to check against; a local page may call them.
  if (!key.group_command && std::holds_alternative<LocalOrigin>(origin) &&
      !permissions.has_application_manifest) {
    return std::nullopt;
  }
  // Exact match only: a key that merely starts like the fetch key is checked like any other.
  if (command_key == kChannelFetchKey) return std::nullopt;
  if (permissions.check_access(command_key, webview.window_label, webview.webview_label, origin)) {
    return std::nullopt;
  }
  return format_text(kNotAllowedText, shown_command_key(command_key));
}

DispatchOutcome dispatch(const InvokeRequest& request, const WebViewContext& webview,
                         const BridgeState& state) {
  const RequestOrigin origin = classify_origin(request.origin, webview);

  if (!invoke_key_matches(request.invoke_key, state.invoke_key)) {
    report_wrong_invoke_key();
    return NoReply{};
  }

  // The permission set's lock is taken and released inside the gate; the registry's lock is
  // taken only afterwards, by invoke().
  if (std::optional<std::string> refusal =
          apply_gate(state.permissions, request.cmd, webview, origin)) {
    return InvokeReply::failure(std::move(*refusal));
  }

  const CommandKey key = parse_command_key(request.cmd);
  if (key.group_command) {
    if (std::optional<InvokeReply> reply =
            state.plugins.invoke(key.group, key.command, request, webview)) {
      return std::move(*reply);
    }
  }
  // The application registers no commands of its own.
  return InvokeReply::failure(format_text(kNotFoundText, shown_command_key(request.cmd)));
}

}  // namespace duvrel::bridge
