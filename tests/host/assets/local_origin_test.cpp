#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/builtin_assets.h"
#include "assets/local_origin.h"
#include "assets/local_scheme.h"
#include "duvrel/build_config.h"
#include "manifest/manifest.h"
#include "test_streams.h"

namespace duvrel::assets {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Fields = std::vector<net::Headers::Field>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string url(std::string_view path) {
  return std::string(kRewrittenLocalPrefix) + std::string(path);
}

net::Request get(std::string_view address) {
  net::Request r;
  r.url = std::string(address);
  return r;
}

class BuiltinLocalOrigin : public ::testing::Test {
 protected:
  manifest::Manifest app = manifest::build_manifest(builtin_assets());
  LocalOrigin origin{manifest::local_origin_settings(app), app.windows.at(0)};
  Bytes page = *app.assets.load("/index.html");
  std::string window_origin = std::string("https://") + build::kServiceHost;
};

TEST_F(BuiltinLocalOrigin, EveryPathAnswersThePage) {
  struct Case {
    std::string address;
    std::string_view type;
  };
  const Case cases[] = {
      {url("/"), "text/html"},
      {url(""), "text/html"},
      {url("/index.html"), "text/html"},
      {url("/index.html?x=1#top"), "text/html"},
      {url("/index.html#top?x=1"), "text/html"},
      {url("/?q=/app.js"), "text/html"},  // the query never names the type
      {url("/missing/page"), "text/html"},
      {url("/app.js"), "text/javascript"},
      {url("/module.MJS"), "text/javascript"},
      {url("/site.css"), "text/css"},
      {url("/data.json"), "application/json"},
      {url("/readme.TXT"), "text/plain"},
      {url("/feed.jsonld"), "application/ld+json"},
      {url("/logo.svg"), "image/svg+xml"},
      {url("/table.csv"), "text/csv"},
      {url("/theme.less"), "text/css"},
      // No text kind: the sniffer recognises the page before any fallback applies.
      {url("/favicon.ico"), "text/html"},
      {url("/image.png"), "text/html"},
      {url("/clip.mp4"), "text/html"},
      {url("/blob.bin"), "text/html"},
      {url("/%69ndex.html"), "text/html"},
      {url("/index.html/"), "text/html"},
      {url("/%2e%2e/%2e%2e/secret.js"), "text/javascript"},
      {url("/..%5C..%5Cwindows%5Cwin.ini"), "text/html"},
      {url("/C:/Windows/system.ini"), "text/html"},
      {url("/%ZZ%4"), "text/html"},
      {url("/%FF%FE.js"), "text/javascript"},
      {url("//"), "text/html"},
      // Other hosts of the local scheme reach the handler too; their path counts as empty.
      {"duvrel://other.localhost/app.js", "text/html"},
      {"duvrel://localhost.example/app.js", "text/html"},
      {"duvrel://localhostx/app.js", "text/html"},
      {"duvrel://localhost8080/app.js", "text/html"},
      // A port is part of the local host: the path after it gets the ordinary rules.
      {"duvrel://localhost:8080/app.js", "text/javascript"},
      {"http://duvrel.localhost/app.js", "text/html"},
      {"", "text/html"},
  };
  for (const Case& c : cases) {
    const net::Response r = origin.answer(get(c.address));
    EXPECT_EQ(r.status, 200) << c.address;
    EXPECT_EQ(r.version, net::HttpVersion::http11) << c.address;
    EXPECT_EQ(r.headers.fields(), (Fields{{"Access-Control-Allow-Origin", window_origin},
                                          {"Content-Type", std::string(c.type)}}))
        << c.address;
    EXPECT_EQ(r.body, page) << c.address;
  }
}

TEST_F(BuiltinLocalOrigin, MethodHeadersAndBodyAreIgnored) {
  const net::Response plain = origin.answer(get(url("/index.html")));
  for (std::string method : {"POST", "HEAD", "OPTIONS", "DELETE", "BREW"}) {
    net::Request r = get(url("/index.html"));
    r.method = method;
    r.headers.append("Range", "bytes=0-9");
    r.headers.append("Origin", "https://evil.example");
    r.headers.append("Accept", "application/json");
    r.body = bytes_of("{\"x\":1}");
    const net::Response answer = origin.answer(r);
    EXPECT_EQ(answer.status, 200) << method;
    EXPECT_EQ(answer.headers, plain.headers) << method;
    EXPECT_EQ(answer.body, page) << method;
  }
}

TEST_F(BuiltinLocalOrigin, SendsAPolicyOnlyWhenOneIsConfigured) {
  // The program's manifest configures none.
  for (std::string_view path : {"/", "/index.html", "/x.js"}) {
    const net::Response r = origin.answer(get(url(path)));
    EXPECT_FALSE(r.headers.contains("Content-Security-Policy")) << path;
    EXPECT_FALSE(r.headers.contains("Content-Security-Policy-Report-Only")) << path;
  }
  // A configured one goes with every answer of the page, whatever path asked for it.
  app.security.csp = manifest::ContentSecurityPolicy{"default-src 'self'; img-src data:"};
  for (std::string_view path : {"/", "/index.html", "/x.js"}) {
    const net::Response r = origin.answer(get(url(path)));
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.headers.fields()[1],
              (net::Headers::Field{"Content-Security-Policy", "default-src 'self'; img-src data:"}))
        << path;
    EXPECT_EQ(r.body, page) << path;
  }
  // One the header cannot carry fails the answer instead of being left out.
  app.security.csp = manifest::ContentSecurityPolicy{"default-src 'self'; script_src *"};
  const net::Response r = origin.answer(get(url("/")));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, bytes_of("invalid content security policy directive: script_src"));
}

TEST_F(BuiltinLocalOrigin, ConfiguredHeadersComeFirstInTheirFixedOrder) {
  app.security.headers = std::map<std::string, std::string>{
      {"Timing-Allow-Origin", "*"},
      {"duvrel-custom-header", "yes"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Access-Control-Max-Age", "600"},
      {"X-Content-Type-Options", "nosniff"},
  };
  const net::Response r = origin.answer(get(url("/app.js")));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.fields(), (Fields{{"Access-Control-Max-Age", "600"},
                                        {"Cross-Origin-Opener-Policy", "same-origin"},
                                        {"Timing-Allow-Origin", "*"},
                                        {"X-Content-Type-Options", "nosniff"},
                                        {"Duvrel-Custom-Header", "yes"},
                                        {"Access-Control-Allow-Origin", window_origin},
                                        {"Content-Type", "text/javascript"}}));
}

TEST_F(BuiltinLocalOrigin, HeaderSettingsItCannotSendGiveTheFailureAnswer) {
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"Timing-Allow-Origin", "a\r\nSet-Cookie: x=1"}},
       "invalid value for header Timing-Allow-Origin"},
      {{{"Permissions-Policy", " padded"}}, "invalid value for header Permissions-Policy"},
      {{{"Service-Worker-Allowed", std::string("a\0b", 3)}},
       "invalid value for header Service-Worker-Allowed"},
      {{{"Set-Cookie", "x=1"}}, "unsupported response header setting: Set-Cookie"},
  };
  for (const auto& [headers, message] : cases) {
    app.security.headers = headers;
    const net::Response r = origin.answer(get(url("/")));
    EXPECT_EQ(r.status, 500) << message;
    EXPECT_EQ(r.headers.fields(), (Fields{{"Content-Type", "text/plain"},
                                          {"Access-Control-Allow-Origin", window_origin}}));
    EXPECT_EQ(r.body, bytes_of(message));
  }
}

// A table with more than the offline page, to follow the order of the lookups.
constexpr std::string_view kHome = "<!DOCTYPE html><p>home</p>";
constexpr std::string_view kGuide = "<html><p>guide</p></html>";
constexpr std::string_view kDocs = "docs";
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n....";
constexpr std::string_view kNoSignature = "\x01\x02\x03";
constexpr std::string_view kLatin1 = "caf\xE9";
constexpr std::string_view kBom = "\xEF\xBB\xBFhello";
constexpr std::string_view kTiny = "tiny";
constexpr auto kHomeStream = testing::stored_stream<kHome.size()>(kHome);
constexpr auto kGuideStream = testing::stored_stream<kGuide.size()>(kGuide);
constexpr auto kDocsStream = testing::stored_stream<kDocs.size()>(kDocs);
constexpr auto kPngStream = testing::stored_stream<kPng.size()>(kPng);
constexpr auto kNoSignatureStream = testing::stored_stream<kNoSignature.size()>(kNoSignature);
constexpr auto kLatin1Stream = testing::stored_stream<kLatin1.size()>(kLatin1);
constexpr auto kBomStream = testing::stored_stream<kBom.size()>(kBom);
constexpr auto kTinyStream = testing::stored_stream<kTiny.size()>(kTiny);
constexpr auto kCutStream = testing::first_bytes<kTinyStream.size() - 2>(kTinyStream);

constexpr std::array<AssetEntry, 13> kSiteEntries = {{
    {"/index.html", kHomeStream},
    {"/guide.html", kGuideStream},
    {"/docs/index.html", kDocsStream},
    {"/pic.bin", kPngStream},
    {"/raw.bin", kNoSignatureStream},
    {"/raw.ico", kNoSignatureStream},
    {"/raw.mp4", kNoSignatureStream},
    {"/raw.rtf", kNoSignatureStream},
    {"/latin1.html", kLatin1Stream},
    {"/latin1.dat", kLatin1Stream},
    {"/bom.dat", kBomStream},
    {"/broken.js", kCutStream},
    {"/a b.txt", kTinyStream},
}};
constexpr AssetTableData<kSiteEntries.size()> kSite(kSiteEntries);

class SiteLocalOrigin : public ::testing::Test {
 protected:
  SiteLocalOrigin() { app.assets = AssetTable(kSite); }
  manifest::Manifest app;
  shell::WindowEntry window;  // the default entry: a path inside the application
};

TEST_F(SiteLocalOrigin, LookupOrderTypesAndBodies) {
  const LocalOrigin origin(manifest::local_origin_settings(app), window);
  ASSERT_EQ(origin.window_origin(), "http://duvrel.localhost");
  struct Case {
    std::string_view path;
    std::string_view type;
    std::string_view body;
  };
  const Case cases[] = {
      {"/", "text/html", kHome},
      {"/guide", "text/html", kGuide},  // + ".html"; typed by the sniffer
      {"/guide.html", "text/html", kGuide},
      {"/docs", "text/html", kDocs},  // + "/index.html"; no signature: the default
      {"/docs/", "text/html", kDocs},
      {"/docs/index.html", "text/html", kDocs},
      {"/Guide.html", "text/html", kHome},  // keys match exactly: the last resort answers
      {"/pic.bin", "image/png", kPng},      // the body's signature before the fallback
      {"/raw.bin", "application/octet-stream", kNoSignature},
      {"/raw.ico", "image/vnd.microsoft.icon", kNoSignature},
      {"/raw.mp4", "video/mp4", kNoSignature},
      {"/raw.rtf", "application/rtf", kNoSignature},
      {"/raw.txt", "text/plain", kHome},                 // missing: the page, typed by the path
      {"/latin1.html", "text/html", "caf\xEF\xBF\xBD"},  // HTML goes out as valid UTF-8
      {"/latin1.dat", "text/html", kLatin1},             // other bytes go out unchanged
      {"/bom.dat", "text/html", kBom},                   // a plain-text signature does not count
      {"/broken.js", "text/javascript", kHome},  // a broken entry is passed over like a missing one
      {"/a%20b.txt", "text/plain", kTiny},
      {"/a b.txt", "text/plain", kTiny},
  };
  for (const Case& c : cases) {
    const net::Response r = origin.answer(get(url(c.path)));
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.headers.fields(),
              (Fields{{"Access-Control-Allow-Origin", "http://duvrel.localhost"},
                      {"Content-Type", std::string(c.type)}}))
        << c.path;
    EXPECT_EQ(r.body, bytes_of(c.body)) << c.path;
  }
}

// Hash entries for the HTML files of a table, global ones first; answers that are not HTML get
// no policy.
constexpr PolicyHash kGlobalHashes[] = {{PolicyHash::Kind::style, "'sha256-global='"}};
constexpr PolicyHash kGuideHashes[] = {{PolicyHash::Kind::script, "'sha256-guide='"}};
constexpr std::array<AssetEntry, 3> kHashedEntries = {{
    {"/index.html", kHomeStream},
    {"/guide.html", kGuideStream, kGuideHashes},
    {"/pic.bin", kPngStream},
}};
constexpr AssetTableData<kHashedEntries.size()> kHashed(kHashedEntries, kGlobalHashes);

TEST(LocalOriginPolicy, HtmlAnswersCarryThePolicyWithTheirHashes) {
  manifest::Manifest app;
  app.assets = AssetTable(kHashed);
  app.security.csp = manifest::ContentSecurityPolicy{"default-src 'self'; script-src 'self'"};
  const LocalOrigin origin(manifest::local_origin_settings(app), shell::WindowEntry{});
  struct Case {
    std::string_view path;
    std::optional<std::string_view> policy;
  };
  const Case cases[] = {
      {"/guide",
       "default-src 'self'; script-src 'self' 'sha256-guide='; style-src 'self' 'sha256-global='"},
      {"/", "default-src 'self'; script-src 'self'; style-src 'self' 'sha256-global='"},
      {"/missing.js", "default-src 'self'; script-src 'self'; style-src 'self' 'sha256-global='"},
      {"/pic.bin", std::nullopt},
  };
  for (const Case& c : cases) {
    const net::Response r = origin.answer(get(url(c.path)));
    EXPECT_EQ(r.status, 200) << c.path;
    Fields expected{{"Access-Control-Allow-Origin", "http://duvrel.localhost"}};
    if (c.policy) expected.emplace_back("Content-Security-Policy", std::string(*c.policy));
    expected.emplace_back("Content-Type", r.headers.get("Content-Type").value_or(""));
    EXPECT_EQ(r.headers.fields(), expected) << c.path;
  }
}

// Every port is the local origin: what follows the port is the path, with the ordinary lookups;
// anything else after "localhost" is another host, whose path counts as empty.
TEST_F(SiteLocalOrigin, APortBelongsToTheLocalHost) {
  const LocalOrigin origin(manifest::local_origin_settings(app), window);
  struct Case {
    std::string_view address;
    std::string_view type;
    std::string_view body;
  };
  const Case cases[] = {
      {"duvrel://localhost:8080/guide", "text/html", kGuide},
      {"duvrel://localhost:8080/raw.bin", "application/octet-stream", kNoSignature},
      {"duvrel://localhost:1/docs/", "text/html", kDocs},
      {"duvrel://localhost:65535/a%20b.txt?x=1#y", "text/plain", kTiny},
      {"duvrel://localhost:/guide", "text/html", kGuide},  // an empty port is no port
      {"duvrel://localhost:8080", "text/html", kHome},
      {"duvrel://localhost:8080?/guide", "text/html", kHome},
      {"duvrel://localhost:8080#/guide", "text/html", kHome},
      {"duvrel://localhost:", "text/html", kHome},
      {"duvrel://localhost:8080x/guide", "text/html", kHome},
      {"duvrel://localhost:x/guide", "text/html", kHome},
      {"duvrel://localhost.:8080/guide", "text/html", kHome},
      {"duvrel://localhostx/guide", "text/html", kHome},
      {"duvrel://localhost8080/guide", "text/html", kHome},
  };
  for (const Case& c : cases) {
    const net::Response r = origin.answer(get(c.address));
    EXPECT_EQ(r.status, 200) << c.address;
    EXPECT_EQ(r.headers.fields(),
              (Fields{{"Access-Control-Allow-Origin", "http://duvrel.localhost"},
                      {"Content-Type", std::string(c.type)}}))
        << c.address;
    EXPECT_EQ(r.body, bytes_of(c.body)) << c.address;
  }
}

TEST(LocalOriginFailure, NoLoadableKeyGivesTheFailureAnswer) {
  // The only entry's stream is cut short: no key can be loaded.
  manifest::Manifest app;
  static constexpr auto kCutPage = testing::first_bytes<kTinyStream.size() - 1>(kTinyStream);
  static constexpr std::array<AssetEntry, 1> kEntries = {{{"/index.html", kCutPage}}};
  static constexpr AssetTableData<1> kBroken(kEntries);
  app.assets = AssetTable(kBroken);
  shell::WindowEntry window;
  window.use_https_scheme = true;
  const LocalOrigin origin(manifest::local_origin_settings(app), window);
  struct Case {
    std::string address;
    std::string_view body;
  };
  const Case cases[] = {
      {url("/"), "asset not found: index.html"},
      {url(""), "asset not found: index.html"},
      {url("/missing/page/"), "asset not found: missing/page"},
      {url("/%69ndex.html?x#y"), "asset not found: index.html"},
      {url("/%FFx"), "asset not found: \xEF\xBF\xBDx"},
      {"duvrel://elsewhere/x", "asset not found: index.html"},
  };
  for (const Case& c : cases) {
    const net::Response r = origin.answer(get(c.address));
    EXPECT_EQ(r.status, 500) << c.address;
    EXPECT_EQ(r.version, net::HttpVersion::http11);
    EXPECT_EQ(r.headers.fields(),
              (Fields{{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", "https://duvrel.localhost"}}))
        << c.address;
    EXPECT_EQ(r.body, bytes_of(c.body)) << c.address;
  }
}

// Many requests from several threads: every responder runs once, off the calling thread, with
// the right answer.
TEST_F(BuiltinLocalOrigin, EachResponderIsCalledExactlyOnceOffTheCallersThread) {
  constexpr int kThreads = 6;
  constexpr int kPerThread = 60;
  constexpr int kTotal = kThreads * kPerThread;
  const std::string_view paths[] = {"/", "/app.js", "/site.css", "/missing/page", "/favicon.ico"};
  const std::string_view types[] = {"text/html", "text/javascript", "text/css", "text/html",
                                    "text/html"};

  struct Slot {
    std::atomic<int> calls{0};
    std::atomic<bool> right{false};
    std::atomic<bool> off_thread{false};
  };
  std::vector<Slot> slots(kTotal);
  std::mutex mutex;
  std::condition_variable done;
  int answered = 0;

  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      const std::thread::id me = std::this_thread::get_id();
      for (int i = 0; i < kPerThread; ++i) {
        const int n = t * kPerThread + i;
        const std::size_t which = static_cast<std::size_t>(n) % std::size(paths);
        const std::string type(types[which]);
        origin.serve_local_request(get(url(paths[which])), [&, n, me, type](net::Response r) {
          Slot& slot = slots[static_cast<std::size_t>(n)];
          slot.right =
              r.status == 200 && r.body == page &&
              r.headers.get("Content-Type") == std::string_view(type) &&
              r.headers.get("Access-Control-Allow-Origin") == std::string_view(window_origin);
          slot.off_thread = std::this_thread::get_id() != me;
          slot.calls.fetch_add(1);
          std::lock_guard lock(mutex);
          ++answered;
          done.notify_all();
        });
      }
    });
  }
  for (std::thread& c : callers) c.join();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return answered >= kTotal; }))
        << answered << " of " << kTotal << " answered";
  }
  // Room for a stray second call to show up before counting.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int n = 0; n < kTotal; ++n) {
    const Slot& slot = slots[static_cast<std::size_t>(n)];
    EXPECT_EQ(slot.calls.load(), 1) << n;
    EXPECT_TRUE(slot.right.load()) << n;
    EXPECT_TRUE(slot.off_thread.load()) << n;
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(answered, kTotal);
}

TEST_F(BuiltinLocalOrigin, RequestsOutliveTheHandlerThatStartedThem) {
  // The web view (and its handler) may go away while answers are still being computed.
  std::mutex mutex;
  std::condition_variable done;
  std::vector<net::Response> answers;
  {
    const LocalOrigin short_lived(manifest::local_origin_settings(app), app.windows.at(0));
    for (int i = 0; i < 20; ++i) {
      short_lived.serve_local_request(get(url("/")), [&](net::Response r) {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(r));
        done.notify_all();
      });
    }
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return answers.size() == 20; }));
  for (const net::Response& r : answers) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, page);
  }
}

}  // namespace
}  // namespace duvrel::assets
