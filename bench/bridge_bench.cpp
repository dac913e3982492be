// The cost of refusing a bridge call over the request endpoint (parse, invoke-key check, gate,
// reply), next to a bare JSON parse of the same body: the refusal should cost little more than
// reading what the page sent, at most 1.3 times the bare parse for a 200-byte body. (A refused
// call's body is checked, not built, since nothing reads it.)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/endpoint.h"
#include "bridge/page_names.h"
#include "bridge/permission_set.h"
#include "bridge/plugin_registry.h"
#include "net/http.h"

namespace {

using namespace duvrel;

constexpr std::string_view kKey = "k3Y.a0b1c2d3e4f5g6h7";

// A JSON object of about `size` bytes, shaped like a page's call arguments.
std::string json_body(std::size_t size) {
  nlohmann::json body = {{"label", "main"}, {"options", {{"deep", true}, {"count", 3}}}};
  nlohmann::json items = nlohmann::json::array();
  int i = 0;
  while (body.dump().size() + items.dump().size() < size) {
    items.push_back({{"id", i}, {"name", "item-" + std::to_string(i)}, {"ratio", i * 0.25}});
    ++i;
  }
  body["items"] = std::move(items);
  return body.dump();
}

net::Request refused_post(const std::string& body) {
  net::Request r;
  r.method = "POST";
  r.url = "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging";
  r.headers.append("Content-Type", "application/json");
  r.headers.append(std::string(bridge::kCallbackHeader), "3141592653");
  r.headers.append(std::string(bridge::kErrorHeader), "2718281828");
  r.headers.append(std::string(bridge::kInvokeKeyHeader), std::string(kKey));
  r.headers.append("Origin", "https://app.duvrelstudy.com");
  r.body.assign(body.begin(), body.end());
  return r;
}

void BM_RefusedPost(benchmark::State& state) {
  const std::string body = json_body(static_cast<std::size_t>(state.range(0)));
  const bridge::PermissionSet permissions = bridge::make_permission_set();
  const bridge::PluginRegistry plugins = bridge::make_builtin_plugins({});
  const bridge::BridgeState bridge_state{kKey, permissions, plugins};
  bridge::WebViewContext webview;
  webview.window_label = "main";
  webview.webview_label = "main";
  const net::Request original = refused_post(body);

  // Hosts build each request from the engine's and move it in. Building is the host's cost, not
  // the bridge's, so requests are made in batches with the clock stopped.
  constexpr std::size_t kBatch = 256;
  std::vector<net::Request> batch;
  std::size_t next = kBatch;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      batch.assign(kBatch, original);
      next = 0;
      state.ResumeTiming();
    }
    std::optional<net::Response> response =
        bridge::handle_endpoint_request(std::move(batch[next++]), &webview, bridge_state);
    benchmark::DoNotOptimize(response);
    if (!response || response->headers.get(bridge::kReplyStatusHeader) != "error") {
      state.SkipWithError("the call was not refused");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

void BM_BareJsonParse(benchmark::State& state) {
  const std::string body = json_body(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(body);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

BENCHMARK(BM_RefusedPost)->Arg(200)->Arg(64 * 1024);
BENCHMARK(BM_BareJsonParse)->Arg(200)->Arg(64 * 1024);

}  // namespace
