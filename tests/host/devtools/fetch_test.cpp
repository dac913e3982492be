// A paused request as the program's handlers read it, and an answer as the browser takes it.
#include "devtools/fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duvrel::devtools {
namespace {

TEST(FetchTranslation, PausedRequestHasOneHeaderLinePerValueAndExactBodyBytes) {
  const std::optional<Json> params = parse_json(R"({
    "requestId": "interception-1",
    "request": {
      "url": "http://ipc.localhost/plugin%3Awindow%7Cminimize",
      "urlFragment": "#ignored",
      "method": "POST",
      "headers": {"Content-Type": "application/json", "X-Twice": "a\nb", "Accept": "*/*",
                  "Odd": 5, "Empty": ""},
      "postDataEntries": [{"bytes": "/wA="}, {"bytes": "not base64!"}, {"bytes": "YQ=="}]
    }
  })");
  ASSERT_TRUE(params.has_value());
  const net::Request request = paused_request(*params);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "http://ipc.localhost/plugin%3Awindow%7Cminimize");
  const std::vector<net::Headers::Field> expected = {{"Content-Type", "application/json"},
                                                     {"X-Twice", "a"},
                                                     {"X-Twice", "b"},
                                                     {"Accept", "*/*"},
                                                     {"Empty", ""}};
  EXPECT_EQ(request.headers.fields(), expected);
  EXPECT_EQ(request.body, (std::vector<std::uint8_t>{0xFF, 0x00, 'a'}));

  const net::Request empty = paused_request(Json{{"request", "odd"}});
  EXPECT_EQ(empty.url, "");
  EXPECT_TRUE(empty.headers.empty());
}

// A body longer than the reader takes stays undecoded; only its length (padding left out) comes
// across. The browser's copy of the body as text is not even kept when the message is read.
TEST(FetchTranslation, ABodyOverTheLimitIsLeftUnread) {
  const std::optional<Json> params = parse_json(
      R"({"params": {"request": {"method": "POST", "url": "http://ipc.localhost/x",)"
      R"( "postData": "hello", "postDataEntries": [{"bytes": "aGVs"}, {"bytes": "bG8="}]}}})");
  ASSERT_TRUE(params.has_value());
  const Json& paused = object_member(*params, "params");
  EXPECT_EQ(member(object_member(paused, "request"), "postData"), nullptr);
  const net::Request over = paused_request(paused, 4);
  EXPECT_TRUE(over.body.empty());
  EXPECT_EQ(over.body_left_unread, std::optional<std::size_t>(5));
  const net::Request within = paused_request(paused, 5);
  EXPECT_EQ(std::string(within.body.begin(), within.body.end()), "hello");
  EXPECT_FALSE(within.body_left_unread.has_value());
  EXPECT_TRUE(paused_request(paused, 0).body.empty());
}

TEST(FetchTranslation, FulfilParamsCarryEveryHeaderLineAndTheBody) {
  net::Response response;
  response.status = 404;
  response.headers.append("Set-Cookie", "a=1");
  response.headers.append("Set-Cookie", "b=2");
  response.body = {'h', 'i'};
  EXPECT_EQ(fulfil_params("r1", response),
            (Json{{"requestId", "r1"},
                  {"responseCode", 404},
                  {"responseHeaders", Json::array({{{"name", "Set-Cookie"}, {"value", "a=1"}},
                                                   {{"name", "Set-Cookie"}, {"value", "b=2"}}})},
                  {"body", "aGk="}}));
  EXPECT_EQ(fulfil_params("r2", net::Response{}, "Fine")["responsePhrase"], "Fine");
  EXPECT_EQ(member(fulfil_params("r3", net::Response{}), "responsePhrase"), nullptr);
}

}  // namespace
}  // namespace duvrel::devtools
