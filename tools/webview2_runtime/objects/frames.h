// Frames (iframes) of the page: created under the web view or under another frame, posting
// messages, running the host's scripts, destroyed. WebView2 reports an iframe's posted messages
// only through its own frame object, never through the web view's WebMessageReceived.
#pragma once

#include <string>
#include <vector>

#include "events.h"
#include "stubs.h"

namespace duvrel::standin {

class Frame final : public Versioned<ICoreWebView2Frame7> {
 public:
  explicit Frame(std::wstring name) : name_(std::move(name)) {}

  // --- what the replay uses ---
  size_t raise_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
  size_t raise_frame_created(ICoreWebView2FrameCreatedEventArgs* args);
  // Marks the frame destroyed and tells its Destroyed handlers.
  size_t destroy();
  size_t web_message_handlers() const { return web_message_received_.size(); }
  size_t frame_created_handlers() const { return frame_created_.size(); }
  size_t destroyed_handlers() const { return destroyed_.size(); }
  // ExecuteScript calls go here as well while a replay step collects them.
  void collect_scripts(std::vector<std::string>* sink) { script_sink_ = sink; }

  // --- ICoreWebView2Frame ---
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* h,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) override;
  // --- ICoreWebView2Frame2 ---
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2FrameWebMessageReceivedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  // --- ICoreWebView2Frame7 ---
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override;

 private:
  std::wstring name_;
  bool destroyed_now_ = false;
  std::vector<std::string>* script_sink_ = nullptr;
  EventList<ICoreWebView2FrameDestroyedEventHandler> destroyed_;
  EventList<ICoreWebView2FrameWebMessageReceivedEventHandler> web_message_received_;
  EventList<ICoreWebView2FrameChildFrameCreatedEventHandler> frame_created_;
};

class FrameCreatedArgs final : public ComObject<Stubbed<ICoreWebView2FrameCreatedEventArgs>> {
 public:
  explicit FrameCreatedArgs(ComPtr<Frame> frame) : frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override;

 private:
  ComPtr<Frame> frame_;
};

}  // namespace duvrel::standin
