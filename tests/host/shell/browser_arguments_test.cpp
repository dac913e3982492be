#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/url.h"
#include "shell/browser_arguments.h"

namespace duvrel::shell {
namespace {

constexpr const char* kDefaults =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required";

TEST(BrowserArguments, TableOfEntries) {
  struct Case {
    const char* name;
    std::optional<std::string> additional;
    const char* proxy;  // nullptr: none
    std::string expected;
  };
  const Case cases[] = {
      {"main window", std::nullopt, nullptr, kDefaults},
      {"http proxy", std::nullopt, "http://proxy.example:3128",
       std::string(kDefaults) + " --proxy-server=http://proxy.example:3128"},
      // The parser drops the default port; the switch still names it.
      {"http proxy on port 80", std::nullopt, "http://proxy.example/",
       std::string(kDefaults) + " --proxy-server=http://proxy.example:80"},
      {"socks5 proxy", std::nullopt, "socks5://10.0.0.2:1080",
       std::string(kDefaults) + " --proxy-server=socks5://10.0.0.2:1080"},
      {"other proxy scheme ignored", std::nullopt, "ftp://proxy.example:21", kDefaults},
      {"additional arguments replace everything", std::string("--lang=fr --no-sandbox"),
       "http://proxy.example:3128", "--lang=fr --no-sandbox"},
      {"empty additional arguments are still the arguments", std::string(), nullptr, ""},
  };
  for (const Case& c : cases) {
    WindowEntry entry;
    entry.additional_browser_args = c.additional;
    if (c.proxy != nullptr) {
      auto url = net::Url::parse(c.proxy);
      ASSERT_TRUE(url) << c.name;
      entry.proxy_url = *url;
    }
    EXPECT_EQ(browser_arguments(entry), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace duvrel::shell
