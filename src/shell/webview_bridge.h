// Everything one web view needs from the core, engine-neutrally: the page scripts, the answers
// to requests for the application's schemes (the request endpoint `ipc` and the local origin),
// and the message channel. One WebViewBridge is made per web view when the web view is created;
// a web view host only translates between its engine and these calls.
//
//   WebViewBridge bridge(app.manifest, app.plugins, app.invoke_key, app.bridge_init_script,
//                        WebViewIdentity::of(window_entry));
//   for (script : bridge.page_scripts()) engine.add_document_script(script);
//   engine.on_request = [&](request, responder) {
//     if (bridge.handle_request(request, responder) == RequestHandling::no_answer) hold it;
//   };
//   engine.on_message = [&](text, url) { if (auto js = bridge.handle_message(text, url)) run(*js);
//   }; engine.on_closed = [&] { bridge.webview_gone(); };
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/local_origin.h"
#include "bridge/dispatch.h"
#include "bridge/plugin_registry.h"
#include "bridge/webview_context.h"
#include "manifest/manifest.h"
#include "shell/engine_bridge.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

// Which web view a bridge serves and where it starts.
struct WebViewIdentity {
  std::string window_label;
  std::string webview_label;
  WebViewUrl start_address = AppUrl{kDefaultAppPath};
  bool use_https_scheme = false;

  // A window's one web view: it carries the window's label and starts at the entry's address.
  static WebViewIdentity of(const WindowEntry& entry);
};

class WebViewBridge final : public EngineBridge {
 public:
  // `app_manifest` and `plugins` are the process's and must outlive the bridge; `invoke_key` and
  // `init_script` (the process's bridge initialisation script, made with that key) are copied.
  WebViewBridge(const manifest::Manifest& app_manifest, const bridge::PluginRegistry& plugins,
                std::string_view invoke_key, std::string_view init_script,
                WebViewIdentity identity);
  WebViewBridge(const WebViewBridge&) = delete;
  WebViewBridge& operator=(const WebViewBridge&) = delete;

  // The eight scripts, message shim first, made once when the bridge was made.
  std::vector<std::string> page_scripts() const override;

  // Takes a request for http://ipc.* or http://duvrel.* (https:// with the https scheme) as the
  // engine reported it. The endpoint answers before this returns, or never (no_answer: a wrong
  // invoke key); the local origin answers later, once, from a worker thread. Any other address
  // is answered 404 at once, so nothing a host routes here by mistake reaches the network.
  RequestHandling handle_request(net::Request request, net::Responder responder) override;
  // The endpoint reads up to the bridge's message bound; the local origin reads no body.
  std::size_t body_limit(std::string_view url) const override;

  // A text a document posted; the script to evaluate in that document, or nothing (a wrong
  // invoke key, or the web view is gone).
  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override;

  // Requests held for a wrong invoke key are bounded per web view, so a page that does not know
  // the key cannot grow the host's memory; past the bound the oldest ends as failed.
  static constexpr std::size_t kMaxHeldRequests = 16;
  void release_held_requests() override;
  std::size_t held_requests() const;

  // The host says the web view no longer exists (its window or host window was destroyed).
  // From then on endpoint calls get 500 "failed to acquire webview reference" and posted
  // messages get no reply. Safe from any thread.
  void webview_gone();
  bool webview_alive() const { return alive_.load(); }

  const std::string& window_origin() const { return local_origin_.window_origin(); }
  const bridge::WebViewContext& context() const { return context_; }

 private:
  void hold(net::Responder responder);

  std::string invoke_key_;
  bridge::BridgeState state_;
  bridge::WebViewContext context_;
  assets::LocalOrigin local_origin_;
  std::vector<std::string> page_scripts_;
  std::atomic<bool> alive_{true};
  mutable std::mutex held_mutex_;
  std::deque<net::Responder> held_;  // oldest first
};

}  // namespace duvrel::shell
