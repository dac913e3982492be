#include "manifest/manifest.h"

#include <utility>

#include "common/fatal.h"
#include "manifest/constants.h"

namespace duvrel::manifest {
namespace {

// Built-in values that do not parse are a broken build, not a run-time condition.
template <class T>
T required(Result<T> result, std::string_view what) {
  if (!result) {
    fatal("a required result was an error: " + std::string(what) + ": " + result.error().message);
  }
  return std::move(result).value();
}

}  // namespace

shell::WindowEntry main_window_entry(net::Url start_address) {
  shell::WindowEntry entry;
  entry.label = std::string(kMainWindowLabel);
  entry.url = shell::ExternalUrl{std::move(start_address)};
  entry.title = std::string(kMainWindowTitle);
  entry.width = kMainWindowWidth;
  entry.height = kMainWindowHeight;
  entry.min_width = kMainWindowMinWidth;
  entry.min_height = kMainWindowMinHeight;
  entry.center = true;
  return entry;
}

assets::LocalOriginSettings local_origin_settings(const Manifest& app_manifest) {
  const SecuritySettings& security = app_manifest.security;
  return {app_manifest.assets, security.csp, security.dangerous_disable_asset_csp_modification,
          security.headers};
}

Manifest build_manifest(assets::AssetTable assets) {
  Manifest m;
  m.product_name = std::string(kProductName);
  m.version = std::string(kVersionText);
  m.identifier = std::string(kIdentifier);

  m.windows.push_back(
      main_window_entry(required(net::Url::parse(kServiceStartAddress), "service start address")));

  m.build.frontend_dist = BuildSettings::Folder{std::string(kFrontendFolder)};
  for (std::string_view icon : kBundleIcons) m.bundle.icons.emplace_back(icon);

  m.bundle.webview_install_mode = WebViewInstallMode{};
  m.bundle.minimum_system_version = std::string(kMacosMinimumSystemVersion);
  m.bundle.ios_minimum_system_version = std::string(kIosMinimumSystemVersion);
  m.bundle.bundle_version = std::string(kBundleVersionFallback);
  m.bundle.disk_image_layout.assign(kDiskImageLayout.begin(), kDiskImageLayout.end());

  m.default_window_icon = load_default_window_icon();

  m.package.name = std::string(kProductName);
  m.package.version = required(parse_version(kVersionText), "package version");
  m.package.authors = std::string(kPackageAuthors);
  m.package.description = std::string(kPackageDescription);
  m.package.package_name = std::string(kPackageName);

  m.permissions = bridge::make_permission_set();
  m.assets = std::move(assets);
  return m;
}

}  // namespace duvrel::manifest
