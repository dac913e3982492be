// Feeds arbitrary requests to the bridge endpoint, through parsing, the invoke-key check, the
// permission gate and dispatch. Besides the sanitizers' checks it asserts the protocol's shape:
// every answer ends with the two CORS headers and has one of the protocol's statuses, a
// dispatched POST carries a reply-status header, error bodies are JSON strings, and only a
// wrong invoke key leaves a POST unanswered.
//
// The input is read with FuzzedDataProvider: flags, the method, the URL path, up to eight
// headers (names mostly from the ones the endpoint reads), then the body.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/endpoint.h"
#include "bridge/page_names.h"
#include "bridge/permission_set.h"
#include "bridge/plugin_registry.h"

namespace {

using namespace duvrel;

constexpr std::string_view kKey = "k3Y.a0b1c2d3e4f5g6h7";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

struct Bridge {
  bridge::PermissionSet permissions = bridge::make_permission_set();
  bridge::PluginRegistry plugins = bridge::make_builtin_plugins({"", "", ""});
  bridge::WebViewContext webview;
  Bridge() {
    webview.window_label = "main";
    webview.webview_label = "main";
    // One grant, so that some calls get past the gate to the (empty) plugins.
    permissions.allowed["plugin:window|title"] = {
        bridge::Grant{bridge::LocalContext{}, {*bridge::Glob::compile("ma*")}, {}}};
  }
};

std::string header_name(FuzzedDataProvider& in) {
  static const char* const kNames[] = {
      "Content-Type",      "Origin",       "Duvrel-Callback", "Duvrel-Error", "Duvrel-Invoke-Key",
      "Duvrel-Channel-Id", "content-type", "ORIGIN"};
  if (in.ConsumeBool()) return kNames[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
  return in.ConsumeRandomLengthString(64);
}

std::string header_value(FuzzedDataProvider& in) {
  static const char* const kValues[] = {"application/json",
                                        "application/octet-stream",
                                        "text/plain",
                                        "https://app.duvrelstudy.com",
                                        "http://duvrel.localhost",
                                        "7",
                                        "+4294967295",
                                        ""};
  if (in.ConsumeBool()) return kValues[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
  return in.ConsumeRandomLengthString(256);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A wrong invoke key writes a line through the C stream `stderr`; send those lines nowhere.
  // The sanitizers and libFuzzer keep writing to the real standard error.
  if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bridge* b = new Bridge;  // lives for the whole run
  FuzzedDataProvider in(data, size);

  const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
  net::Request request;
  static const char* const kMethods[] = {"POST", "OPTIONS", "GET", "post"};
  request.method =
      (flags & 3) == 3 && in.ConsumeBool() ? in.ConsumeRandomLengthString(8) : kMethods[flags & 3];
  request.url = ((flags & 4) ? "ipc://localhost/" : "http://ipc.localhost/") +
                in.ConsumeRandomLengthString(512);
  const bool with_key = (flags & 8) == 0;
  if (with_key) request.headers.append("Duvrel-Invoke-Key", std::string(kKey));
  const int header_count = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < header_count; ++i) request.headers.append(header_name(in), header_value(in));
  const std::string body = in.ConsumeRemainingBytesAsString();
  request.body.assign(body.begin(), body.end());

  const bool is_post = request.method == "POST";
  const bool webview_exists = (flags & 16) == 0;
  const std::string key_presented(request.headers.get("Duvrel-Invoke-Key").value_or("<none>"));

  const bridge::BridgeState state{kKey, b->permissions, b->plugins};
  std::optional<net::Response> response = bridge::handle_endpoint_request(
      std::move(request), webview_exists ? &b->webview : nullptr, state);

  if (!response) {
    if (!is_post || !webview_exists || key_presented == kKey) fail("unanswered request");
    return 0;
  }
  const auto& fields = response->headers.fields();
  if (fields.size() < 2 || fields[fields.size() - 2].first != "Access-Control-Allow-Origin" ||
      fields.back().first != "Access-Control-Expose-Headers") {
    fail("CORS headers are not last");
  }
  const std::uint16_t status = response->status;
  if (status != 200 && status != 405 && status != 500) fail("unexpected status");
  if (status == 200 && is_post) {
    const auto reply_status = response->headers.get(bridge::kReplyStatusHeader);
    if (!reply_status) fail("dispatched POST without reply status");
    if (*reply_status == "error") {
      const std::string text(response->body.begin(), response->body.end());
      if (!nlohmann::json::accept(text) || !nlohmann::json::parse(text).is_string()) {
        fail("error body is not a JSON string");
      }
    }
  }
  return 0;
}
