// The application manifest: the one read-only configuration record, with the resources that go
// with it (default window icon, asset table, permission set).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/asset_table.h"
#include "assets/content_security_policy.h"
#include "assets/local_origin.h"
#include "bridge/permission_set.h"
#include "manifest/icon.h"
#include "manifest/semver.h"
#include "shell/window_entry.h"

namespace duvrel::manifest {

using assets::ContentSecurityPolicy;
using assets::PolicyModification;

struct AssetProtocolScope {
  // Either a plain list of allowed paths, or an allow list and a deny list.
  struct Lists {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
  };
  std::variant<std::vector<std::string>, Lists> paths = std::vector<std::string>{};
};

struct AssetProtocol {
  bool enabled = false;
  AssetProtocolScope scope;
};

struct Brownfield {};
struct IsolationPattern {
  std::string folder;
};
using PagePattern = std::variant<Brownfield, IsolationPattern>;

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> dev_csp;
  bool freeze_prototype = false;
  PolicyModification dangerous_disable_asset_csp_modification = false;
  AssetProtocol asset_protocol;
  PagePattern pattern = Brownfield{};
  std::vector<nlohmann::json> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct BuildSettings {
  // A folder, a URL, or a list of files; this program uses a folder.
  struct Folder {
    std::string path;
  };
  std::variant<Folder, std::string, std::vector<std::string>> frontend_dist = Folder{};
};

enum class WebViewInstallModeKind {
  skip,
  download_bootstrapper,
  embed_bootstrapper,
  offline_installer,
  fixed_runtime
};
struct WebViewInstallMode {
  WebViewInstallModeKind kind = WebViewInstallModeKind::download_bootstrapper;
  bool silent = true;
  std::string fixed_runtime_path;  // only for fixed_runtime

  bool is_fixed_runtime() const { return kind == WebViewInstallModeKind::fixed_runtime; }
};

struct PackagingSettings {
  std::vector<std::string> icons;
  WebViewInstallMode webview_install_mode;
  std::string minimum_system_version;
  std::string ios_minimum_system_version;
  std::string bundle_version;
  std::vector<unsigned> disk_image_layout;
};

struct Manifest {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  PackageInfo package;
  std::vector<shell::WindowEntry> windows;
  SecuritySettings security;
  std::optional<nlohmann::json> tray_icon;
  BuildSettings build;
  PackagingSettings bundle;
  std::map<std::string, nlohmann::json> plugins;

  std::optional<Image> default_window_icon;
  assets::AssetTable assets;
  bridge::PermissionSet permissions;
};

// The main window's entry, with the given start address.
shell::WindowEntry main_window_entry(net::Url start_address);

// What the local origin reads of the manifest, which must outlive it.
assets::LocalOriginSettings local_origin_settings(const Manifest& app_manifest);

// Builds the manifest from the built-in values. Failures it can meet (an unparsable start address
// or version) are fatal; a failed icon load only leaves the icon absent.
Manifest build_manifest(assets::AssetTable assets);

}  // namespace duvrel::manifest
