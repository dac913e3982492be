// Texts the bridge sends to pages. Where a text names the command key, "{}" marks its place.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::bridge {

inline constexpr std::string_view kNotAllowedText = "Command {} not allowed by ACL";
inline constexpr std::string_view kNotFoundText = "Command {} not found";

// Request endpoint.
inline constexpr std::string_view kOnlyPostAndOptionsText = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kNoWebViewText = "failed to acquire webview reference";
inline constexpr std::string_view kUnknownContentTypeText = "unknown content type";
inline constexpr std::string_view kNotImplementedContentTypeText =
    "content type {} is not implemented";
inline constexpr std::string_view kMissingOriginText = "missing Origin header";
inline constexpr std::string_view kOriginNotStringText = "Origin header value must be a string";
inline constexpr std::string_view kOriginNotUrlText = "Origin header is not a valid URL";
// "missing <header> header", "<header> header value must be a string", "... a numeric string".
inline constexpr std::string_view kMissingHeaderText = "missing {} header";
inline constexpr std::string_view kHeaderNotStringText = "{} header value must be a string";
inline constexpr std::string_view kHeaderNotNumericText =
    "{} header value must be a numeric string";

// Channel plugin.
inline constexpr std::string_view kMissingChannelIdText = "missing channel id header";
inline constexpr std::string_view kChannelDataNotFoundText = "data not found";

// The one line written to standard error when a request carries a wrong invoke key. It names
// neither key.
inline constexpr std::string_view kWrongInvokeKeyLine =
    "bridge: dropped a request that carried a wrong invoke key";

// `format` with its first "{}" replaced by `value`.
inline std::string format_text(std::string_view format, std::string_view value) {
  const std::size_t at = format.find("{}");
  if (at == std::string_view::npos) return std::string(format);
  std::string out;
  out.reserve(format.size() + value.size());
  out.append(format.substr(0, at)).append(value).append(format.substr(at + 2));
  return out;
}

}  // namespace duvrel::bridge
