#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "assets/window_origin.h"
#include "duvrel/build_config.h"
#include "manifest/manifest.h"

namespace duvrel::assets {
namespace {

shell::WindowEntry external(std::string_view address, bool https = false) {
  shell::WindowEntry entry;
  auto url = net::Url::parse(address);
  EXPECT_TRUE(url.ok()) << address;
  entry.url = shell::ExternalUrl{*url};
  entry.use_https_scheme = https;
  return entry;
}

TEST(WindowOrigin, FromTheStartAddress) {
  struct Case {
    std::string_view address;
    bool https;
    std::string_view origin;
  };
  const Case cases[] = {
      {"data:text/html,<p>hi</p>", false, "null"},
      {"data:text/html,<p>hi</p>", true, "null"},
      {"https://app.example.com/home", false, "https://app.example.com"},
      {"https://app.example.com:443/home", false, "https://app.example.com"},
      {"http://app.example.com:80/", false, "http://app.example.com"},
      {"https://app.example.com:8443/x?y#z", false, "https://app.example.com:8443"},
      {"http://app.example.com:443/", false, "http://app.example.com:443"},
      {"http://127.0.0.1:8080/", true,
       "http://127.0.0.1:8080"},  // the setting is for custom schemes
      {"http://[::1]:3000/", false, "http://[::1]:3000"},
      {"HTTPS://User:Pw@App.Example.COM/", false, "https://app.example.com"},
      {"myapp://anything/x", false, "http://myapp.localhost"},
      {"myapp://anything/x", true, "https://myapp.localhost"},
      {"duvrel://localhost/index.html", false, "http://duvrel.localhost"},
      {"file:///C:/page.html", false, "http://file.localhost"},
      {"about:blank", true, "https://about.localhost"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_origin(external(c.address, c.https)), c.origin) << c.address;
  }
}

TEST(WindowOrigin, HttpWithoutAHostIsOpaque) {
  // The URL parser never yields such an address; a constructed one must not become "http://".
  EXPECT_EQ(window_origin("http", "", std::nullopt, false), "null");
  EXPECT_EQ(window_origin("https", "", 8443, true), "null");
  EXPECT_EQ(window_origin("https", "h.example", 443, false), "https://h.example");
  EXPECT_EQ(window_origin("http", "h.example", 443, false), "http://h.example:443");
}

TEST(WindowOrigin, PathsInsideTheApplicationStartAtTheLocalOrigin) {
  shell::WindowEntry entry;  // url: the application path "index.html"
  EXPECT_EQ(window_origin(entry), "http://duvrel.localhost");
  entry.use_https_scheme = true;
  EXPECT_EQ(window_origin(entry), "https://duvrel.localhost");
}

TEST(WindowOrigin, MainWindowIsTheServiceHost) {
  const manifest::Manifest app = manifest::build_manifest(assets::AssetTable{});
  EXPECT_EQ(window_origin(app.windows.at(0)), std::string("https://") + build::kServiceHost);
}

}  // namespace
}  // namespace duvrel::assets
