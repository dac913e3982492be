#include <gtest/gtest.h>

#include "duvrel/build_config.h"
#include "manifest/constants.h"
#include "manifest/manifest.h"

namespace duvrel::manifest {
namespace {

TEST(Manifest, IdentityAndPackage) {
  Manifest m = build_manifest(assets::AssetTable{});
  EXPECT_EQ(m.product_name, "Duvrel");
  EXPECT_EQ(m.version, "1.0.0");
  EXPECT_EQ(m.identifier, "com.duvrelstudy.desktop");
  EXPECT_EQ(m.package.name, "Duvrel");
  EXPECT_EQ(m.package.version.major, 1u);
  EXPECT_EQ(m.package.version.minor, 0u);
  EXPECT_EQ(m.package.version.patch, 0u);
  EXPECT_TRUE(m.package.version.pre_release.empty());
  EXPECT_TRUE(m.package.version.build.empty());
  EXPECT_EQ(m.package.authors, "");
  EXPECT_EQ(m.package.package_name, "duvrel");
  EXPECT_EQ(m.package.description.rfind("Duvrel: ", 0), 0u);
  EXPECT_EQ(m.package.description.find('\n'), std::string::npos);
}

TEST(Manifest, SecurityBuildAndPackaging) {
  Manifest m = build_manifest(assets::AssetTable{});
  EXPECT_FALSE(m.security.csp.has_value());
  EXPECT_FALSE(m.security.dev_csp.has_value());
  EXPECT_FALSE(m.security.freeze_prototype);
  EXPECT_EQ(std::get<bool>(m.security.dangerous_disable_asset_csp_modification), false);
  EXPECT_FALSE(m.security.asset_protocol.enabled);
  EXPECT_TRUE(std::get<std::vector<std::string>>(m.security.asset_protocol.scope.paths).empty());
  EXPECT_TRUE(std::holds_alternative<Brownfield>(m.security.pattern));
  EXPECT_TRUE(m.security.capabilities.empty());
  EXPECT_FALSE(m.security.headers.has_value());
  EXPECT_FALSE(m.tray_icon.has_value());
  EXPECT_EQ(std::get<BuildSettings::Folder>(m.build.frontend_dist).path, "../dist");
  EXPECT_EQ(m.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.icns",
                                                      "icons/icon.ico"}));
  EXPECT_FALSE(m.bundle.webview_install_mode.is_fixed_runtime());
  EXPECT_TRUE(m.bundle.webview_install_mode.silent);
  EXPECT_TRUE(m.plugins.empty());
  // Executables built for this host carry no icon resources.
  EXPECT_FALSE(m.default_window_icon.has_value());
}

TEST(Manifest, OneMainWindowEntry) {
  Manifest m = build_manifest(assets::AssetTable{});
  ASSERT_EQ(m.windows.size(), 1u);
  const shell::WindowEntry& w = m.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  const auto* url = std::get_if<shell::ExternalUrl>(&w.url);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->url.href(), build::kServiceStartAddress);
  EXPECT_EQ(url->url.scheme(), "https");
  EXPECT_EQ(url->url.path(), "/home");
  EXPECT_EQ(url->url.host(), build::kServiceHost);
  EXPECT_EQ(w.title, "Duvrel");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 820);
  EXPECT_EQ(w.min_width, 380);
  EXPECT_EQ(w.min_height, 560);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.x.has_value());
  EXPECT_FALSE(w.y.has_value());
}

TEST(WindowEntry, DefaultsDifferFromMainOnlyWhereIntended) {
  shell::WindowEntry d;
  EXPECT_EQ(d.label, "main");
  EXPECT_EQ(std::get<shell::AppUrl>(d.url).path, "index.html");
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_FALSE(d.center);
  EXPECT_FALSE(d.min_width.has_value());
  EXPECT_TRUE(d.resizable && d.maximizable && d.minimizable && d.closable);
  EXPECT_TRUE(d.focus && d.focusable && d.visible && d.decorations && d.shadow);
  EXPECT_TRUE(d.drag_drop_enabled && d.browser_accelerator_keys && d.allow_link_preview &&
              d.general_autofill_enabled);
  EXPECT_FALSE(d.fullscreen || d.transparent || d.maximized || d.always_on_top ||
               d.always_on_bottom || d.incognito || d.use_https_scheme || d.zoom_hotkeys_enabled ||
               d.javascript_disabled || d.browser_extensions_enabled);
  EXPECT_FALSE(d.theme.has_value());
  EXPECT_FALSE(d.additional_browser_args.has_value());
  EXPECT_FALSE(d.proxy_url.has_value());
  EXPECT_FALSE(d.user_agent.has_value());
  EXPECT_FALSE(d.background_color.has_value());
  EXPECT_EQ(d.title_bar_style, shell::TitleBarStyle::visible);
  EXPECT_EQ(d.scroll_bar_style, shell::ScrollBarStyle::default_style);
}

}  // namespace
}  // namespace duvrel::manifest
