// The web view host's fixed values, in one place.
#pragma once

#include <string_view>

namespace duvrel::shell {

// Browser arguments of every web view that brings no arguments of its own.
inline constexpr std::string_view kDisableFeaturesArgument =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
inline constexpr std::string_view kAutoplayArgument = " --autoplay-policy=no-user-gesture-required";
inline constexpr std::string_view kProxyArgument = " --proxy-server=";

// The oldest runtime the program is written against.
inline constexpr std::wstring_view kTargetBrowserVersion = L"145.0.3800.47";

}  // namespace duvrel::shell
