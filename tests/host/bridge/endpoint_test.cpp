#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bridge/endpoint.h"
#include "bridge/message_limits.h"
#include "bridge_fixture.h"

namespace duvrel::bridge {
namespace {

using testing::body_text;
using testing::BridgeSetup;
using testing::endpoint_post;
using testing::kKey;
using testing::not_allowed;

using Fields = std::vector<net::Headers::Field>;
using namespace std::string_literals;

// Every reply ends with the two CORS headers.
void expect_cors_last(const net::Response& r) {
  const auto& f = r.headers.fields();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[f.size() - 2], (net::Headers::Field{"Access-Control-Allow-Origin", "*"}));
  EXPECT_EQ(f[f.size() - 1], (net::Headers::Field{"Access-Control-Expose-Headers",
                                                  std::string(kReplyStatusHeader)}));
}

TEST(Endpoint, AnswerTable) {
  const BridgeSetup setup;
  const std::string drag = "plugin:window|start_dragging";
  struct Case {
    std::string name;
    std::string method;
    bool webview_exists;
    std::uint16_t status;
    Fields headers;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"preflight", "OPTIONS", true, 200, {{"Access-Control-Allow-Headers", "*"}}, ""},
      {"preflight without web view",
       "OPTIONS",
       false,
       200,
       {{"Access-Control-Allow-Headers", "*"}},
       ""},
      {"refused POST",
       "POST",
       true,
       200,
       {{"Content-Type", "application/json"}, {std::string(kReplyStatusHeader), "error"}},
       "\"" + not_allowed(drag) + "\""},
      {"POST without web view",
       "POST",
       false,
       500,
       {{"Content-Type", "text/plain"}},
       "failed to acquire webview reference"},
      {"GET",
       "GET",
       true,
       405,
       {{"Content-Type", "text/plain"}},
       "only POST and OPTIONS are allowed"},
      {"GET without web view",
       "GET",
       false,
       405,
       {{"Content-Type", "text/plain"}},
       "only POST and OPTIONS are allowed"},
      {"PUT",
       "PUT",
       true,
       405,
       {{"Content-Type", "text/plain"}},
       "only POST and OPTIONS are allowed"},
      {"lower-case post",
       "post",
       true,
       405,
       {{"Content-Type", "text/plain"}},
       "only POST and OPTIONS are allowed"},
  };
  for (const Case& c : cases) {
    net::Request request = endpoint_post(drag);
    request.method = c.method;
    const WebViewContext* webview = c.webview_exists ? &setup.webview : nullptr;
    std::optional<net::Response> r = handle_endpoint_request(request, webview, setup.state());
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    Fields expected = c.headers;
    expected.emplace_back("Access-Control-Allow-Origin", "*");
    expected.emplace_back("Access-Control-Expose-Headers", std::string(kReplyStatusHeader));
    EXPECT_EQ(r->headers.fields(), expected) << c.name;
    EXPECT_EQ(body_text(*r), c.body) << c.name;
  }
}

TEST(Endpoint, ParsingStepsAndTheirTexts) {
  const BridgeSetup setup;
  using Edit = std::function<void(net::Request&)>;
  auto set = [](std::string name, std::string value) -> Edit {
    return [=](net::Request& r) { r.headers.set(name, value); };
  };
  auto drop = [](std::string name) -> Edit {
    return [=](net::Request& r) { r.headers.remove(name); };
  };
  const std::string cb(kCallbackHeader), er(kErrorHeader), key(kInvokeKeyHeader);
  struct Case {
    std::string name;
    std::vector<Edit> edits;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"content type that does not parse", {set("Content-Type", "json")}, "unknown content type"},
      {"content type without subtype",
       {set("Content-Type", "application/")},
       "unknown content type"},
      {"content type not implemented",
       {set("Content-Type", "text/plain")},
       "content type text/plain is not implemented"},
      {"content type as parsed",
       {set("Content-Type", "Text/HTML ; Charset=utf-8")},
       "content type text/html;charset=utf-8 is not implemented"},
      {"missing invoke key", {drop(key)}, "missing Duvrel-Invoke-Key header"},
      {"invoke key not a string",
       {set(key, "k\x01")},
       "Duvrel-Invoke-Key header value must be a string"},
      {"missing Origin", {drop("Origin")}, "missing Origin header"},
      {"Origin not a string",
       {set("Origin", "https://a\x7F.com")},
       "Origin header value must be a string"},
      {"Origin not a URL", {set("Origin", "null")}, "Origin header is not a valid URL"},
      {"Origin not a URL (bad port)",
       {set("Origin", "https://a.com:99999")},
       "Origin header is not a valid URL"},
      {"missing callback", {drop(cb)}, "missing Duvrel-Callback header"},
      {"callback not a string",
       {set(cb, "1\xC3\xA9")},
       "Duvrel-Callback header value must be a string"},
      {"callback with a letter",
       {set(cb, "12a")},
       "Duvrel-Callback header value must be a numeric string"},
      {"callback too large",
       {set(cb, "4294967296")},
       "Duvrel-Callback header value must be a numeric string"},
      {"callback sign alone",
       {set(cb, "+")},
       "Duvrel-Callback header value must be a numeric string"},
      {"callback negative",
       {set(cb, "-1")},
       "Duvrel-Callback header value must be a numeric string"},
      {"callback empty", {set(cb, "")}, "Duvrel-Callback header value must be a numeric string"},
      {"missing error", {drop(er)}, "missing Duvrel-Error header"},
      {"error not a string", {set(er, "\x80")}, "Duvrel-Error header value must be a string"},
      {"error with a space", {set(er, " 5")}, "Duvrel-Error header value must be a numeric string"},
      // Order: each step before the next.
      {"content type before invoke key",
       {set("Content-Type", "??"), drop(key)},
       "unknown content type"},
      {"invoke key before Origin", {drop(key), drop("Origin")}, "missing Duvrel-Invoke-Key header"},
      {"Origin before callback", {drop("Origin"), drop(cb)}, "missing Origin header"},
      {"callback before error", {drop(cb), drop(er)}, "missing Duvrel-Callback header"},
      {"error before body",
       {drop(er), set("Content-Type", "text/plain")},
       "missing Duvrel-Error header"},
  };
  for (const Case& c : cases) {
    net::Request request = endpoint_post("plugin:window|start_dragging");
    for (const Edit& e : c.edits) e(request);
    std::optional<net::Response> r =
        handle_endpoint_request(request, &setup.webview, setup.state());
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, 500) << c.name;
    EXPECT_EQ(r->headers.get("Content-Type"), "text/plain") << c.name;
    EXPECT_EQ(body_text(*r), c.text) << c.name;
    expect_cors_last(*r);
  }
}

TEST(Endpoint, BodyKinds) {
  auto parsed = [](std::optional<std::string> content_type, std::string body) {
    net::Request request = endpoint_post("x");
    request.headers.remove("Content-Type");
    if (content_type) request.headers.append("Content-Type", *content_type);
    request.body.assign(body.begin(), body.end());
    return parse_endpoint_request(request);
  };
  using Bytes = std::vector<std::uint8_t>;
  // JSON; an empty JSON body is an empty object.
  EXPECT_EQ(std::get<nlohmann::json>(parsed("application/json", R"({"a":[1]})")->body),
            nlohmann::json::parse(R"({"a":[1]})"));
  EXPECT_EQ(std::get<nlohmann::json>(parsed("application/json", "")->body),
            nlohmann::json::object());
  EXPECT_EQ(std::get<nlohmann::json>(parsed("application/json; charset=utf-8", "7")->body), 7);
  // Bytes: octet-stream, no content type, or one with characters outside tab and ' '..'~'.
  EXPECT_EQ(std::get<Bytes>(parsed("application/octet-stream", "\x01\xFF")->body),
            (Bytes{1, 0xFF}));
  EXPECT_EQ(std::get<Bytes>(parsed(std::nullopt, "")->body), Bytes{});
  EXPECT_EQ(std::get<Bytes>(parsed("text/plain\x01", "ab")->body), (Bytes{'a', 'b'}));
  // A body that is not JSON: the parser's text.
  Result<InvokeRequest> bad = parsed("application/json", "{\"a\":");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("parse error"), std::string::npos) << bad.error().message;
  Result<InvokeRequest> invalid_utf8 = parsed("application/json", "\"\xFF\"");
  ASSERT_FALSE(invalid_utf8);
  EXPECT_NE(invalid_utf8.error().message.find("UTF-8"), std::string::npos)
      << invalid_utf8.error().message;
}

// Arguments that will never be read are checked, not built: the same errors, in the same order,
// and an empty object in their place.
TEST(Endpoint, UnreadArgumentsAreCheckedNotBuilt) {
  const auto never_read = [](const InvokeRequest&) { return true; };
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  for (const std::string body : {"{\"a\":", "\"\xFF\"", "[1,]", "1 2", deep.c_str()}) {
    net::Request request = endpoint_post("x");
    request.body.assign(body.begin(), body.end());
    const Result<InvokeRequest> built = parse_endpoint_request(request);
    const Result<InvokeRequest> checked = parse_endpoint_request(request, never_read);
    ASSERT_FALSE(built) << body;
    ASSERT_FALSE(checked) << body;
    EXPECT_EQ(checked.error().message, built.error().message) << body;
  }
  net::Request request = endpoint_post("x");
  const std::string body = R"({"items":[1,2,{"k":"v"}]})";
  request.body.assign(body.begin(), body.end());
  const Result<InvokeRequest> checked = parse_endpoint_request(request, never_read);
  ASSERT_TRUE(checked);
  EXPECT_EQ(std::get<nlohmann::json>(checked->body), nlohmann::json::object());

  // Through the endpoint: a refused call with a broken body still gets the parser's text.
  BridgeSetup setup;
  request.body.assign({'{', '"'});
  std::optional<net::Response> r = handle_endpoint_request(request, &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(body_text(*r), parse_endpoint_request(request).error().message);
}

// Over the bound: 500 before anything is read, whatever the key; a body the host left unread
// counts with its length.
TEST(Endpoint, BodiesOverTheBoundAreRefusedUnread) {
  const BridgeSetup setup;
  net::Request over = endpoint_post("plugin:window|start_dragging");
  over.body.assign(kMaxMessageBytes + 1, '1');
  net::Request unread =
      endpoint_post("plugin:window|start_dragging", testing::service_origin(), "wrong");
  unread.body.clear();
  unread.body_left_unread = kMaxMessageBytes + 1;
  for (net::Request* r : {&over, &unread}) {
    const std::optional<net::Response> answer =
        handle_endpoint_request(*r, &setup.webview, setup.state());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(body_text(*answer), message_too_large_text());
    expect_cors_last(*answer);
  }
  net::Request at_bound = endpoint_post("plugin:window|start_dragging");
  const std::string body = "\"" + std::string(kMaxMessageBytes - 2, 'x') + "\"";
  at_bound.body.assign(body.begin(), body.end());
  const std::optional<net::Response> answer =
      handle_endpoint_request(at_bound, &setup.webview, setup.state());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(body_text(*answer), "\"" + not_allowed("plugin:window|start_dragging") + "\"");
}

TEST(Endpoint, ParsedFields) {
  net::Request request = endpoint_post("x");
  request.url = "http://ipc.localhost/plugin%3Awindow%7Cset_title%7C%E2%82%AC%FF?q=%41#f";
  request.headers.set(std::string(kCallbackHeader), "+0042");
  request.headers.set(std::string(kErrorHeader), "4294967295");
  request.headers.set(std::string(kInvokeKeyHeader), "");  // accepted here, refused by dispatch
  Result<InvokeRequest> r = parse_endpoint_request(request);
  ASSERT_TRUE(r) << r.error().message;
  // Percent-decoded; the invalid byte becomes U+FFFD; query and fragment are not part of it.
  EXPECT_EQ(r->cmd, "plugin:window|set_title|\xE2\x82\xAC\xEF\xBF\xBD");
  EXPECT_EQ(r->callback, 42u);
  EXPECT_EQ(r->error, 4294967295u);
  EXPECT_EQ(r->invoke_key, "");
  EXPECT_EQ(r->origin->href(), testing::service_origin() + "/");
  EXPECT_EQ(r->headers.get("Origin"), testing::service_origin());

  // The rewritten form of the address works alike; one leading '/' is removed, no more.
  request.url = "ipc://localhost//a%2Fb";
  EXPECT_EQ(parse_endpoint_request(request)->cmd, "/a/b");
  request.url = "http://ipc.localhost";
  EXPECT_EQ(parse_endpoint_request(request)->cmd, "");
  request.url = "http://ipc.localhost?plugin:x";
  EXPECT_EQ(parse_endpoint_request(request)->cmd, "");
}

TEST(Endpoint, RefusedPostFromServiceAndLocalOrigin) {
  const BridgeSetup setup;
  const std::string drag = "plugin:window|start_dragging";
  for (const std::string& origin :
       {testing::service_origin(), std::string(testing::kLocalOrigin)}) {
    std::optional<net::Response> r =
        handle_endpoint_request(endpoint_post(drag, origin), &setup.webview, setup.state());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->headers.get(kReplyStatusHeader), "error");
    EXPECT_EQ(r->headers.get("Content-Type"), "application/json");
    EXPECT_EQ(body_text(*r), "\"Command plugin:window|start_dragging not allowed by ACL\"");
    expect_cors_last(*r);
  }
  // An application command from the local origin passes the gate and is not found.
  std::optional<net::Response> r = handle_endpoint_request(
      endpoint_post("greet", std::string(testing::kLocalOrigin)), &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(body_text(*r), "\"Command greet not found\"");
}

TEST(Endpoint, EachRequestIsReadWithItsOwnOrigin) {
  // Origins alternate: an answer never depends on the request before it.
  const BridgeSetup setup;
  const std::string local(testing::kLocalOrigin);
  const std::vector<std::pair<std::string, std::string>> sequence = {
      {local, "\"Command greet not found\""},
      {testing::service_origin(), "\"Command greet not allowed by ACL\""},
      {"http://duvrel.localhost:1", "\"Command greet not found\""},
      {"http://duvrel.localhost:99999", "Origin header is not a valid URL"},
      {local, "\"Command greet not found\""},
      {local + "/", "\"Command greet not found\""},
      {"http://ipc.localhost", "\"Command greet not found\""},
      {"https://duvrel.localhost", "\"Command greet not allowed by ACL\""},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& [origin, answer] : sequence) {
      std::optional<net::Response> r =
          handle_endpoint_request(endpoint_post("greet", origin), &setup.webview, setup.state());
      ASSERT_TRUE(r);
      EXPECT_EQ(body_text(*r), answer) << origin;
    }
  }
}

TEST(Endpoint, OkReplies) {
  net::Response json = endpoint_reply(InvokeReply::success(nlohmann::json{{"a", 1}}));
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.headers.fields(), (Fields{{"Content-Type", "application/json"},
                                           {std::string(kReplyStatusHeader), "ok"}}));
  EXPECT_EQ(body_text(json), R"({"a":1})");
  net::Response bytes = endpoint_reply(InvokeReply::success(std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(bytes.headers.fields(), (Fields{{"Content-Type", "application/octet-stream"},
                                            {std::string(kReplyStatusHeader), "ok"}}));
  EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0, 255}));
}

TEST(Endpoint, WrongInvokeKeyIsNeverAnswered) {
  const BridgeSetup setup;
  ::testing::internal::CaptureStderr();
  std::optional<net::Response> r = handle_endpoint_request(
      endpoint_post("plugin:window|start_dragging", testing::service_origin(), "x"), &setup.webview,
      setup.state());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// Hostile requests: each gets an answer (or, with a wrong key, none) and nothing crashes.
TEST(Endpoint, HostileRequests) {
  const BridgeSetup setup;
  // A 100 KB command key: the refusal names its first 1 KiB.
  const std::string long_key = "plugin:window|" + std::string(100 * 1024, 'k');
  std::optional<net::Response> r =
      handle_endpoint_request(endpoint_post(long_key), &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(body_text(*r),
            "\"" + not_allowed(long_key.substr(0, kMaxShownKeyBytes) + "\u2026") + "\"");

  // Many megabytes of JSON and of raw bytes.
  net::Request big = endpoint_post("x");
  std::string array = "[" + std::string(4 * 1024 * 1024, ' ');
  for (int i = 0; i < 100000; ++i) array += "123456789,";
  array += "0]";
  big.body.assign(array.begin(), array.end());
  r = handle_endpoint_request(big, &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->headers.get(kReplyStatusHeader), "error");
  big.headers.set("Content-Type", "application/octet-stream");
  big.body.assign(16 * 1024 * 1024, 0xFF);
  r = handle_endpoint_request(big, &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);

  // JSON nested far beyond the limit: a parse error, not a stack overflow.
  net::Request deep = endpoint_post("x");
  const std::string nested = std::string(1000000, '[') + std::string(1000000, ']');
  deep.body.assign(nested.begin(), nested.end());
  r = handle_endpoint_request(deep, &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(body_text(*r).find("nested deeper than"), std::string::npos);

  // Control characters and invalid UTF-8 in headers and URL.
  net::Request odd = endpoint_post("x");
  odd.url = "http://ipc.localhost/%00%FF%C0%80\x01\xFE";
  odd.headers.append("X-\xFF\x01", "\r\n\0"s);
  r = handle_endpoint_request(odd, &setup.webview, setup.state());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  const std::string text = body_text(*r);
  EXPECT_TRUE(nlohmann::json::accept(text)) << text;  // a valid JSON string despite the bytes
}

}  // namespace
}  // namespace duvrel::bridge
