// Event handlers added to WebView2 objects, each with the remove_ call that takes it off again.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/errors.h"

namespace duvrel::shell::webview2 {

class EventTokens {
 public:
  EventTokens() = default;
  EventTokens(const EventTokens&) = delete;
  EventTokens& operator=(const EventTokens&) = delete;
  ~EventTokens() { remove_all(); }

  // Adds `handler` to `source` through `add` (&ICoreWebView2::add_NavigationCompleted) and keeps
  // `remove` with the token for remove_all. A failed add is an error that names `call`.
  template <class Source, class Add, class Remove, class Handler>
  Result<Unit> add_event(const ComPtr<Source>& source, Add add, Remove remove,
                         const ComPtr<Handler>& handler, std::string_view call) {
    EventRegistrationToken token{};
    if (const HRESULT hr = (source.Get()->*add)(handler.Get(), &token); FAILED(hr)) {
      return webview2_error(hr, call);
    }
    removals_.push_back([source, remove, token] { (source.Get()->*remove)(token); });
    return Unit{};
  }

  // Takes every handler off, in the order added.
  void remove_all() {
    std::vector<std::function<void()>> removals = std::move(removals_);
    removals_.clear();
    for (auto& remove : removals) remove();
  }

  bool empty() const { return removals_.empty(); }

 private:
  std::vector<std::function<void()>> removals_;
};

}  // namespace duvrel::shell::webview2
