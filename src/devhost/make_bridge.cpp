// SEAM: a stand-in until the core's bridge is plugged in here. It installs no page scripts,
// answers every intercepted request with 500 "bridge not ready" and ignores posted messages, so
// pages load and nothing pretends to work.
#include "devhost/make_bridge.h"

#include <string_view>

namespace duvrel::devhost {
namespace {

class BridgeNotReady final : public shell::EngineBridge {
 public:
  std::vector<std::string> page_scripts() const override { return {}; }

  shell::RequestHandling handle_request(net::Request, net::Responder responder) override {
    constexpr std::string_view kBody = "bridge not ready";
    net::Response response;
    response.status = 500;
    response.headers.append("Content-Type", "text/plain");
    response.headers.append("Access-Control-Allow-Origin", "*");
    response.body.assign(kBody.begin(), kBody.end());
    responder(std::move(response));
    return shell::RequestHandling::answered;
  }

  std::optional<std::string> handle_message(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<shell::EngineBridge> make_bridge(const std::string& /*start_address*/) {
  return std::make_unique<BridgeNotReady>();
}

}  // namespace duvrel::devhost
