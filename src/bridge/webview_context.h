// What the bridge needs to know about the web view a request came from. Filled by the
// per-web-view bridge from the window entry and the web view host's registered schemes.
#pragma once

#include <string>
#include <vector>

#include "assets/local_scheme.h"
#include "bridge/page_names.h"

namespace duvrel::bridge {

struct WebViewContext {
  std::string window_label;
  std::string webview_label;
  // The local origin's scheme name ("http://<local_scheme>.localhost").
  std::string local_scheme = std::string(assets::kLocalScheme);
  // The web view's https-scheme setting: custom origins use "https://" instead of "http://".
  bool use_https_scheme = false;
  // The names of the custom schemes registered with this web view: every web view registers
  // the local origin's and the request endpoint's.
  std::vector<std::string> custom_schemes = {std::string(assets::kLocalScheme),
                                             std::string(kEndpointScheme)};
};

}  // namespace duvrel::bridge
