// duvrel_page_tools: measurements and pictures of the page bridge in headless Chromium, through
// the development host. Not a test: its figures depend on the machine.
//
//   duvrel_page_tools cost [RUNS]      bytes of page script per document, and what running them
//                                      costs a document (median of RUNS navigations, default 200)
//   duvrel_page_tools screenshots DIR  the offline page, light and dark, as DIR/offline-light.png
//                                      and DIR/offline-dark.png (1280 x 820)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devtools/base64.h"
#include "harness.h"
#include "shell/startup_assembly.h"

namespace duvrel::browsertest {
namespace {

// The bridge's scripts between two stamps, or only the stamps: the difference between the two
// hosts' medians is what the scripts cost a document.
class StampedBridge final : public shell::EngineBridge {
 public:
  StampedBridge(shell::EngineBridge& inner, bool with_scripts)
      : inner_(inner), with_(with_scripts) {}
  std::vector<std::string> page_scripts() const override {
    std::vector<std::string> out{"window.stampStart = performance.now();"};
    if (with_) {
      for (std::string& s : inner_.page_scripts()) out.push_back(std::move(s));
    }
    out.push_back("window.stampCost = performance.now() - window.stampStart;");
    return out;
  }
  shell::RequestHandling handle_request(net::Request r, net::Responder responder) override {
    return inner_.handle_request(std::move(r), std::move(responder));
  }
  std::optional<std::string> handle_message(std::string_view text, std::string_view url) override {
    return inner_.handle_message(text, url);
  }

 private:
  shell::EngineBridge& inner_;
  bool with_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timings {
  double first_cost = 0;           // the first document (nothing cached yet)
  std::vector<double> costs;       // stampCost of every later document
  std::vector<double> first_page;  // time from the document's start to its own first script
};

Result<Timings> measure(shell::EngineBridge& bridge, bool with_scripts, int runs,
                        LoopbackServer& server) {
  StampedBridge stamped(bridge, with_scripts);
  auto host = devhost::Host::start(stamped, test_host_options());
  if (!host) return host.error();
  auto tab = Tab::open(**host);
  if (!tab) return tab.error();
  Timings t;
  for (int i = 0; i <= runs; ++i) {
    auto loaded = (*tab)->navigate(server.url("127.0.0.1", "/empty?" + std::to_string(i)));
    if (!loaded) return loaded.error();
    auto v = (*tab)->evaluate("[window.stampCost, window.firstPage, crossOriginIsolated]");
    if (!v) return v.error();
    if (!(*v)[2].get<bool>()) return make_error("the page is not cross-origin isolated");
    if (i == 0) {
      t.first_cost = (*v)[0].get<double>();
      continue;
    }
    t.costs.push_back((*v)[0].get<double>());
    t.first_page.push_back((*v)[1].get<double>());
  }
  return t;
}

int cost(int runs) {
  auto process = shell::StartupAssembly::builtin();
  LoopbackServer server;
  shell::WebViewIdentity identity = shell::WebViewIdentity::of(process->manifest.windows.front());
  identity.start_address = shell::ExternalUrl{*net::Url::parse(server.url("127.0.0.1", "/"))};
  auto bridge = process->make_bridge(identity);

  std::size_t total = 0;
  const auto scripts = bridge->page_scripts();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    std::printf("script %zu: %zu bytes\n", i, scripts[i].size());
    total += scripts[i].size();
  }
  std::printf("page script per document: %zu bytes in %zu scripts\n", total, scripts.size());

  // An empty document, cross-origin isolated so that performance.now() has its finest grain.
  server.serve(
      "/empty",
      LoopbackServer::Page{"text/html; charset=utf-8",
                           "<!doctype html><script>window.firstPage = performance.now();</script>",
                           {{"Cross-Origin-Opener-Policy", "same-origin"},
                            {"Cross-Origin-Embedder-Policy", "require-corp"}}});
  auto with = measure(*bridge, true, runs, server);
  if (!with) {
    std::fprintf(stderr, "with scripts: %s\n", with.error().message.c_str());
    return 1;
  }
  auto without = measure(*bridge, false, runs, server);
  if (!without) {
    std::fprintf(stderr, "without scripts: %s\n", without.error().message.c_str());
    return 1;
  }
  const double with_cost = median(with->costs);
  const double base_cost = median(without->costs);
  std::printf("runs: %d documents each (after one first document)\n", runs);
  std::printf("between the stamps, median: %.3f ms with the scripts, %.3f ms without: %.3f ms\n",
              with_cost, base_cost, with_cost - base_cost);
  std::printf("first document of a fresh browser: %.3f ms with, %.3f ms without\n",
              with->first_cost, without->first_cost);
  std::printf(
      "document start to its own first script, median (navigation noise dominates): "
      "%.3f ms with, %.3f ms without\n",
      median(with->first_page), median(without->first_page));
  return 0;
}

int screenshots(const std::filesystem::path& dir) {
  auto process = shell::StartupAssembly::builtin();
  auto bridge = process->make_bridge(shell::WebViewIdentity::of(process->manifest.windows.front()));
  auto host = devhost::Host::start(*bridge, test_host_options());
  if (!host) {
    std::fprintf(stderr, "%s\n", host.error().message.c_str());
    return 1;
  }
  auto tab = Tab::open(**host);
  if (!tab) return 1;
  const std::string session = (*tab)->session();
  if (!(*host)->call(
          session, "Emulation.setDeviceMetricsOverride",
          Json{{"width", 1280}, {"height", 820}, {"deviceScaleFactor", 1}, {"mobile", false}})) {
    return 1;
  }
  for (const char* scheme : {"light", "dark"}) {
    auto media = (*host)->call(
        session, "Emulation.setEmulatedMedia",
        Json{{"features",
              Json::array({Json{{"name", "prefers-color-scheme"}, {"value", scheme}}})}});
    if (!media) return 1;
    if (!(*tab)->navigate("http://duvrel.localhost/")) return 1;
    auto shot = (*host)->call(session, "Page.captureScreenshot", Json{{"format", "png"}});
    if (!shot) return 1;
    auto png = devtools::base64_decode(devtools::string_member(*shot, "data"));
    if (!png) return 1;
    const auto path = dir / (std::string("offline-") + scheme + ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace duvrel::browsertest

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "cost") return duvrel::browsertest::cost(argc > 2 ? std::atoi(argv[2]) : 200);
  if (command == "screenshots" && argc > 2) return duvrel::browsertest::screenshots(argv[2]);
  std::fputs("usage: duvrel_page_tools cost [RUNS] | screenshots DIR\n", stderr);
  return 2;
}
