#include "shell/win32/webview2/frame_messages.h"

#include "shell/win32/text.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/errors.h"

namespace duvrel::shell::webview2 {

std::optional<std::string> bridge_reply(EngineBridge& bridge,
                                        ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (args == nullptr) return std::nullopt;
  LPWSTR text = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&text)) || text == nullptr) return std::nullopt;
  const std::string message = take_string(text);
  LPWSTR source = nullptr;
  const std::string document_url = SUCCEEDED(args->get_Source(&source)) ? take_string(source) : "";
  return bridge.handle_message(message, document_url);
}

Result<Unit> FrameMessages::watch(ICoreWebView2* webview) {
  ComPtr<ICoreWebView2_4> webview4;
  if (webview == nullptr || FAILED(webview->QueryInterface(IID_PPV_ARGS(&webview4)))) return Unit{};
  auto created = make_handler<ICoreWebView2FrameCreatedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        ComPtr<ICoreWebView2Frame> frame;
        if (args != nullptr && SUCCEEDED(args->get_Frame(&frame)) && frame) add_frame(frame.Get());
        return S_OK;
      });
  EventRegistrationToken token{};
  if (const HRESULT hr = webview4->add_FrameCreated(created.Get(), &token); FAILED(hr)) {
    return webview2_error(hr);
  }
  webview_removals_.push_back([webview4, token] { webview4->remove_FrameCreated(token); });
  return Unit{};
}

void FrameMessages::add_frame(ICoreWebView2Frame* frame) {
  if (stopped_) return;
  ComPtr<ICoreWebView2Frame2> frame2;
  // A runtime whose frames cannot post messages or run scripts has nothing for the bridge.
  if (FAILED(frame->QueryInterface(IID_PPV_ARGS(&frame2)))) return;
  const std::uint64_t id = next_frame_++;
  std::vector<Removal>& removals = frames_[id];

  auto message = make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>(
      [this, frame2](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (stopped_) return S_OK;
        if (auto script = bridge_reply(*bridge_, args))
          frame2->ExecuteScript(widen(*script).c_str(), nullptr);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (SUCCEEDED(frame2->add_WebMessageReceived(message.Get(), &token))) {
    removals.push_back([frame2, token] { frame2->remove_WebMessageReceived(token); });
  }

  auto destroyed = make_handler<ICoreWebView2FrameDestroyedEventHandler>(
      [this, id](ICoreWebView2Frame*, IUnknown*) {
        forget_frame(id);
        return S_OK;
      });
  if (SUCCEEDED(frame2->add_Destroyed(destroyed.Get(), &token))) {
    removals.push_back([frame2, token] { frame2->remove_Destroyed(token); });
  }

  ComPtr<ICoreWebView2Frame7> frame7;
  if (SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&frame7)))) {
    auto child = make_handler<ICoreWebView2FrameChildFrameCreatedEventHandler>(
        [this](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
          ComPtr<ICoreWebView2Frame> created;
          if (args != nullptr && SUCCEEDED(args->get_Frame(&created)) && created)
            add_frame(created.Get());
          return S_OK;
        });
    if (SUCCEEDED(frame7->add_FrameCreated(child.Get(), &token))) {
      removals.push_back([frame7, token] { frame7->remove_FrameCreated(token); });
    }
  }
}

void FrameMessages::forget_frame(std::uint64_t id) {
  auto found = frames_.find(id);
  if (found == frames_.end()) return;
  // Taken out first: a removal may release the handler that is running now.
  std::vector<Removal> removals = std::move(found->second);
  frames_.erase(found);
  for (Removal& remove : removals) remove();
}

void FrameMessages::stop() {
  if (stopped_) return;
  stopped_ = true;
  for (Removal& remove : webview_removals_) remove();
  webview_removals_.clear();
  auto frames = std::move(frames_);
  frames_.clear();
  for (auto& [id, removals] : frames) {
    for (Removal& remove : removals) remove();
  }
}

}  // namespace duvrel::shell::webview2
