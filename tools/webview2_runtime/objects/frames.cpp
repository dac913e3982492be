#include "frames.h"

#include "engine.h"

namespace duvrel::standin {

size_t Frame::raise_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  return web_message_received_.raise(static_cast<ICoreWebView2Frame*>(this), args);
}

size_t Frame::raise_frame_created(ICoreWebView2FrameCreatedEventArgs* args) {
  return frame_created_.raise(static_cast<ICoreWebView2Frame*>(this), args);
}

size_t Frame::destroy() {
  destroyed_now_ = true;
  return destroyed_.raise(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(nullptr));
}

HRESULT Frame::get_Name(LPWSTR* name) {
  record_call("ICoreWebView2Frame.get_Name");
  return out_string(name, name_);
}

HRESULT Frame::add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* h,
                             EventRegistrationToken* token) {
  return destroyed_.add("ICoreWebView2Frame.add_Destroyed", h, token);
}
HRESULT Frame::remove_Destroyed(EventRegistrationToken token) {
  return destroyed_.remove("ICoreWebView2Frame.remove_Destroyed", token);
}

HRESULT Frame::IsDestroyed(BOOL* destroyed) {
  record_call("ICoreWebView2Frame.IsDestroyed");
  if (destroyed == nullptr) return E_POINTER;
  *destroyed = destroyed_now_ ? TRUE : FALSE;
  return S_OK;
}

HRESULT Frame::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* h) {
  record_call("ICoreWebView2Frame2.ExecuteScript",
              {{"script", narrow(script)}, {"frame", narrow(name_)}});
  if (script == nullptr) return E_INVALIDARG;
  // A destroyed frame's scripts go nowhere, as WebView2 reports.
  if (destroyed_now_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  if (script_sink_ != nullptr) script_sink_->push_back(narrow(script));
  return engine().execute_script(nullptr, this, script,
                                 ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(h));
}

HRESULT Frame::add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* h,
                                      EventRegistrationToken* token) {
  return web_message_received_.add("ICoreWebView2Frame2.add_WebMessageReceived", h, token);
}
HRESULT Frame::remove_WebMessageReceived(EventRegistrationToken token) {
  return web_message_received_.remove("ICoreWebView2Frame2.remove_WebMessageReceived", token);
}

HRESULT Frame::add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* h,
                                EventRegistrationToken* token) {
  return frame_created_.add("ICoreWebView2Frame7.add_FrameCreated", h, token);
}
HRESULT Frame::remove_FrameCreated(EventRegistrationToken token) {
  return frame_created_.remove("ICoreWebView2Frame7.remove_FrameCreated", token);
}

HRESULT FrameCreatedArgs::get_Frame(ICoreWebView2Frame** frame) {
  if (frame == nullptr) return E_POINTER;
  *frame = frame_.Get();
  (*frame)->AddRef();
  return S_OK;
}

}  // namespace duvrel::standin
