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

Result<Unit> FrameMessages::watch(const ComPtr<ICoreWebView2>& webview) {
  ComPtr<ICoreWebView2_4> webview4;
  if (!webview || FAILED(webview.As(&webview4))) return Unit{};
  auto created = make_handler<ICoreWebView2FrameCreatedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        ComPtr<ICoreWebView2Frame> frame;
        if (args != nullptr && SUCCEEDED(args->get_Frame(&frame)) && frame) add_frame(frame.Get());
        return S_OK;
      });
  return webview_events_.add_event(webview4, &ICoreWebView2_4::add_FrameCreated,
                                   &ICoreWebView2_4::remove_FrameCreated, created,
                                   "add_FrameCreated");
}

void FrameMessages::add_frame(ICoreWebView2Frame* frame) {
  if (stopped_) return;
  ComPtr<ICoreWebView2Frame2> frame2;
  // A runtime whose frames cannot post messages or run scripts has nothing for the bridge.
  if (FAILED(frame->QueryInterface(IID_PPV_ARGS(&frame2)))) return;
  const std::uint64_t id = next_frame_++;
  EventTokens& events = *(frames_[id] = std::make_unique<EventTokens>());

  // A frame whose handlers cannot be added is left without them: the page goes on.
  auto message = make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>(
      [this, frame2](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (stopped_) return S_OK;
        if (auto script = bridge_reply(*bridge_, args))
          frame2->ExecuteScript(widen(*script).c_str(), nullptr);
        return S_OK;
      });
  (void)events.add_event(frame2, &ICoreWebView2Frame2::add_WebMessageReceived,
                         &ICoreWebView2Frame2::remove_WebMessageReceived, message,
                         "add_WebMessageReceived");

  auto destroyed = make_handler<ICoreWebView2FrameDestroyedEventHandler>(
      [this, id](ICoreWebView2Frame*, IUnknown*) {
        forget_frame(id);
        return S_OK;
      });
  (void)events.add_event(frame2, &ICoreWebView2Frame2::add_Destroyed,
                         &ICoreWebView2Frame2::remove_Destroyed, destroyed, "add_Destroyed");

  ComPtr<ICoreWebView2Frame7> frame7;
  if (SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&frame7)))) {
    auto child = make_handler<ICoreWebView2FrameChildFrameCreatedEventHandler>(
        [this](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
          ComPtr<ICoreWebView2Frame> created;
          if (args != nullptr && SUCCEEDED(args->get_Frame(&created)) && created)
            add_frame(created.Get());
          return S_OK;
        });
    (void)events.add_event(frame7, &ICoreWebView2Frame7::add_FrameCreated,
                           &ICoreWebView2Frame7::remove_FrameCreated, child, "add_FrameCreated");
  }
}

void FrameMessages::forget_frame(std::uint64_t id) {
  auto found = frames_.find(id);
  if (found == frames_.end()) return;
  // Taken out first: a removal may release the handler that is running now.
  std::unique_ptr<EventTokens> events = std::move(found->second);
  frames_.erase(found);
  events->remove_all();
}

void FrameMessages::stop() {
  if (stopped_) return;
  stopped_ = true;
  webview_events_.remove_all();
  auto frames = std::move(frames_);
  frames_.clear();
  for (auto& [id, events] : frames) events->remove_all();
}

}  // namespace duvrel::shell::webview2
