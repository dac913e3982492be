#include <gtest/gtest.h>

#include "bridge/request_origin.h"
#include "bridge_fixture.h"

namespace duvrel::bridge {
namespace {

bool local(std::string_view url, const WebViewContext& webview) {
  Result<net::Url> parsed = net::Url::parse(url);
  EXPECT_TRUE(parsed) << url;
  return parsed && is_local_origin(*parsed, webview);
}

TEST(LocalOriginTest, RulesInOrder) {
  // The registered schemes here are built for the test: "files" and "media" besides the local
  // origin's own.
  const WebViewContext webview{"main", "main", "duvrel", false, {"duvrel", "files", "media"}};
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      // The local origin's scheme and host; the port is not compared.
      {"http://duvrel.localhost", true},
      {"http://duvrel.localhost/index.html?x=1#y", true},
      {"http://duvrel.localhost:8080/", true},
      {"http://DUVREL.localhost/", true},    // the URL parser lower-cases hosts
      {"https://duvrel.localhost/", false},  // not the https form unless the web view uses it
      {"http://duvrel.localhost.example.com/", false},
      {"http://x.duvrel.localhost/", false},
      {"http://duvrel/", false},
      // Another registered scheme's host, in the local origin's scheme.
      {"http://files.localhost/", true},
      {"http://media.localhost:1234/a", true},
      {"https://files.localhost/", false},
      {"http://ipc.localhost/", false},  // not registered with this web view
      {"http://other.localhost/", false},
      // Everything else.
      {"https://app.duvrelstudy.com/home", false},
      {"duvrel://localhost/", false},
      {"http://localhost/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(local(c.url, webview), c.local) << c.url;
}

TEST(LocalOriginTest, HttpsSchemeSetting) {
  WebViewContext webview = testing::main_webview();
  webview.use_https_scheme = true;
  EXPECT_TRUE(local("https://duvrel.localhost/", webview));
  EXPECT_TRUE(local("https://ipc.localhost/", webview));
  EXPECT_FALSE(local("http://duvrel.localhost/", webview));
}

TEST(LocalOriginTest, TheProgramsWebView) {
  const WebViewContext webview = testing::main_webview();
  EXPECT_EQ(webview.local_scheme, "duvrel");
  EXPECT_EQ(webview.custom_schemes, (std::vector<std::string>{"duvrel", "ipc"}));
  EXPECT_TRUE(local("http://duvrel.localhost/", webview));
  // The bridge endpoint's scheme is registered with every web view, so its host counts too.
  EXPECT_TRUE(local("http://ipc.localhost/", webview));
  EXPECT_FALSE(local(manifest::kServiceStartAddress, webview));

  EXPECT_TRUE(std::holds_alternative<LocalOrigin>(
      classify_origin(*net::Url::parse("http://duvrel.localhost"), webview)));
  const std::optional<net::Url> service_url = *net::Url::parse(testing::service_origin());
  const RequestOrigin service = classify_origin(service_url, webview);
  ASSERT_TRUE(std::holds_alternative<RemoteOrigin>(service));
  EXPECT_EQ(std::get<RemoteOrigin>(service).url, &*service_url);
  const RequestOrigin unknown = classify_origin(std::nullopt, webview);
  ASSERT_TRUE(std::holds_alternative<RemoteOrigin>(unknown));
  EXPECT_EQ(std::get<RemoteOrigin>(unknown).url, nullptr);
}

}  // namespace
}  // namespace duvrel::bridge
