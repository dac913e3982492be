// The program's built-in configuration values. Everything the manifest holds is fixed here, at
// build time; nothing is read from files, the registry or the environment.
#pragma once

#include <array>
#include <string_view>

#include "duvrel/build_config.h"

namespace duvrel::manifest {

inline constexpr std::string_view kProductName = "Duvrel";
inline constexpr std::string_view kVersionText = build::kVersionText;
// Reverse-domain form of the company's domain; also names the web view's data folder.
inline constexpr std::string_view kIdentifier = "com.duvrelstudy.desktop";

inline constexpr std::string_view kPackageName = "duvrel";
inline constexpr std::string_view kPackageAuthors = "";
inline constexpr std::string_view kPackageDescription =
    "Duvrel: study tools for senior school students, in a window of their own";

inline constexpr std::string_view kServiceStartAddress = build::kServiceStartAddress;

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "Duvrel";
inline constexpr double kMainWindowWidth = 1280;
inline constexpr double kMainWindowHeight = 820;
inline constexpr double kMainWindowMinWidth = 380;
inline constexpr double kMainWindowMinHeight = 560;

inline constexpr std::string_view kFrontendFolder = "../dist";
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
    "icons/icon.ico"};

// Packaging values the running program never reads, kept so the record is complete.
inline constexpr std::string_view kMacosMinimumSystemVersion = "10.13";
inline constexpr std::string_view kIosMinimumSystemVersion = "15.0";
inline constexpr std::string_view kBundleVersionFallback = "1";
inline constexpr std::array<unsigned, 6> kDiskImageLayout = {660, 400, 180, 170, 480, 170};

// The icon resource the default window icon is loaded from (IDI_APPLICATION's number).
inline constexpr unsigned kDefaultIconResource = 32512;

}  // namespace duvrel::manifest
