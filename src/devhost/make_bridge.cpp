// The development host's bridge: the core's WebViewBridge for the web view labelled "main" in
// the window "main", made from the program's own manifest and starting at the host's address.
#include "devhost/make_bridge.h"

#include <cstdio>
#include <utility>

#include "duvrel/build_config.h"
#include "net/url.h"
#include "shell/startup_assembly.h"

namespace duvrel::devhost {
namespace {

// Owns the start-up assembly, which the web view's bridge borrows, for as long as the host runs.
class DevhostBridge final : public shell::EngineBridge {
 public:
  DevhostBridge(std::unique_ptr<const shell::StartupAssembly> app, shell::WebViewIdentity identity)
      : app_(std::move(app)), bridge_(app_->make_bridge(std::move(identity))) {}

  std::vector<std::string> page_scripts() const override { return bridge_->page_scripts(); }
  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override {
    return bridge_->handle_request(std::move(request), std::move(responder));
  }
  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override {
    return bridge_->handle_message(text, document_url);
  }
  void release_held_requests() override { bridge_->release_held_requests(); }

 private:
  std::unique_ptr<const shell::StartupAssembly> app_;
  std::unique_ptr<shell::WebViewBridge> bridge_;
};

}  // namespace

std::unique_ptr<shell::EngineBridge> make_bridge(const std::string& start_address) {
  auto app = shell::StartupAssembly::builtin();
  // The main window's entry, with the address this host starts at instead of the service's.
  const shell::WindowEntry& main = app->manifest.windows.front();
  shell::WebViewIdentity identity = shell::WebViewIdentity::of(main);
  if (auto url = net::Url::parse(start_address)) {
    identity.start_address = shell::ExternalUrl{std::move(url).value()};
  } else {
    std::fprintf(stderr, "duvrel-devhost: %s is not a URL; the local origin answers for %s\n",
                 start_address.c_str(), build::kServiceStartAddress);
  }
  return std::make_unique<DevhostBridge>(std::move(app), std::move(identity));
}

}  // namespace duvrel::devhost
