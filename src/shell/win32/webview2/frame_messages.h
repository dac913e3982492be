// Posted messages of a web view's iframes. WebView2 reports only the top document's messages on
// the web view; an iframe's come through its own frame object, and the reply must run in that
// frame. Direct children are announced by the web view (ICoreWebView2_4), deeper ones by their
// parent frame where the runtime offers it (ICoreWebView2Frame7).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/engine_bridge.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/event_tokens.h"

namespace duvrel::shell::webview2 {

// The bridge's reply to a posted message, or none: only text messages are bridge messages.
std::optional<std::string> bridge_reply(EngineBridge& bridge,
                                        ICoreWebView2WebMessageReceivedEventArgs* args);

class FrameMessages {
 public:
  explicit FrameMessages(std::shared_ptr<EngineBridge> bridge) : bridge_(std::move(bridge)) {}
  FrameMessages(const FrameMessages&) = delete;
  FrameMessages& operator=(const FrameMessages&) = delete;
  ~FrameMessages() { stop(); }

  // Follows the web view's frames from now on; a runtime without frame events is left alone.
  Result<Unit> watch(const ComPtr<ICoreWebView2>& webview);
  // Takes every handler off the web view and the frames (the web view is ending).
  void stop();

  size_t frames() const { return frames_.size(); }

 private:
  void add_frame(ICoreWebView2Frame* frame);
  void forget_frame(std::uint64_t id);

  std::shared_ptr<EngineBridge> bridge_;
  EventTokens webview_events_;
  std::map<std::uint64_t, std::unique_ptr<EventTokens>> frames_;  // each frame's handlers
  std::uint64_t next_frame_ = 1;
  bool stopped_ = false;
};

}  // namespace duvrel::shell::webview2
