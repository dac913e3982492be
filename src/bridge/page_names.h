// Names that pages and the program must agree on. Each is defined here once; the page-script
// templates receive them through their placeholders, so the scripts and the bridge cannot drift
// apart. All carry the product word so they cannot clash with a page's own globals or headers.
#pragma once

#include <string_view>

namespace duvrel::bridge {

// The custom scheme of the request endpoint: pages POST to "http://ipc.localhost/<command key>".
inline constexpr std::string_view kEndpointScheme = "ipc";

// The object on `window` that holds the bridge internals (`runCallback`, `invoke`, ...). Replies
// on the message channel are scripts that call into it.
inline constexpr std::string_view kInternalsObject = "__DUVREL_INTERNALS__";

// Request headers a page sends with every endpoint call.
inline constexpr std::string_view kCallbackHeader = "Duvrel-Callback";
inline constexpr std::string_view kErrorHeader = "Duvrel-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Duvrel-Invoke-Key";
// Read by the channel plugin's `fetch`.
inline constexpr std::string_view kChannelIdHeader = "Duvrel-Channel-Id";
// Reply header: "ok" or "error". Pages can only read it because the endpoint exposes it by name.
inline constexpr std::string_view kReplyStatusHeader = "Duvrel-Reply-Status";

// The message-channel field that carries the invoke key.
inline constexpr std::string_view kInvokeKeyField = "__DUVREL_INVOKE_KEY__";

// The channel plugin's reserved command group (also the plugin's name), and its one command.
inline constexpr std::string_view kChannelGroup = "__DUVREL_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "fetch";
// The full key of the channel-fetch command: the one key the permission check never applies to.
inline constexpr std::string_view kChannelFetchKey = "plugin:__DUVREL_CHANNEL__|fetch";

// Page-script names (the scripts receive them through their placeholders).
// The boolean on `window` that tells a page the bridge is there.
inline constexpr std::string_view kMarkerName = "__DUVREL__";
// The frozen pattern object on the internals object.
inline constexpr std::string_view kPatternProperty = "__DUVREL_PATTERN__";
// The event plugin's object on `window` (`unregisterListener`).
inline constexpr std::string_view kEventPluginInternals = "__DUVREL_EVENT_PLUGIN_INTERNALS__";
// A payload object with a method of this name is encoded as that method's result.
inline constexpr std::string_view kToBridgeMethod = "__DUVREL_TO_BRIDGE__";
// The one-shot member through which the initialisation script hands its sender to the bundle
// (removed as soon as the bundle has taken it).
inline constexpr std::string_view kHandoffProperty = "__DUVREL_HANDOFF__";
// The element attribute that marks drag regions.
inline constexpr std::string_view kDragRegionAttribute = "data-duvrel-drag-region";

}  // namespace duvrel::bridge
