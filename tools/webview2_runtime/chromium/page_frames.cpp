// Frames, their JavaScript contexts, posted messages and ExecuteScript.
#include "chromium_engine.h"
#include "devtools/message_entry.h"
#include "webview2_runtime/objects/event_args.h"

namespace duvrel::chromium_runtime {

using shell::widen;
using standin::make_com;
using standin::record;

void ChromiumEngine::on_frame_attached(const std::string& frame_id, const std::string& parent_id) {
  if (!webview_ || frame_id.empty() || frames_.count(frame_id) != 0) return;
  // WebView2 reports a frame to whoever holds its parent: the web view for the top document's
  // own iframes, the parent frame for nested ones.
  auto frame = make_com<Frame>(L"");
  auto args = make_com<standin::FrameCreatedArgs>(frame);
  if (parent_id == page_target_) {
    frames_[frame_id] = {frame, parent_id};
    webview_->raise_frame_created(args.Get());
  } else if (auto parent = frames_.find(parent_id); parent != frames_.end()) {
    ComPtr<Frame> parent_frame = parent->second.frame;
    frames_[frame_id] = {frame, parent_id};
    parent_frame->raise_frame_created(args.Get());
  }
}

void ChromiumEngine::on_frame_detached(const std::string& frame_id) {
  auto it = frames_.find(frame_id);
  if (it == frames_.end()) return;
  ComPtr<Frame> frame = it->second.frame;
  frames_.erase(it);
  // Its own children go first, as their documents went with it.
  std::vector<std::string> children;
  for (const auto& [id, entry] : frames_) {
    if (entry.parent == frame_id) children.push_back(id);
  }
  for (const std::string& child : children) on_frame_detached(child);
  frame->destroy();
}

void ChromiumEngine::destroy_child_frames() {
  std::vector<std::string> top_children;
  for (const auto& [id, entry] : frames_) {
    if (entry.parent == page_target_) top_children.push_back(id);
  }
  for (const std::string& id : top_children) on_frame_detached(id);
  // Frames whose parents were never seen.
  while (!frames_.empty()) on_frame_detached(frames_.begin()->first);
}

void ChromiumEngine::on_binding_called(const std::string& session, const Json& params) {
  if (string_member(params, "name") != devtools::kMessageBinding || !webview_ || closed_) return;
  const std::optional<std::string> frame_of =
      contexts_.frame_of(session, integer_member(params, "executionContextId").value_or(0));
  if (!frame_of) return;
  const std::string& frame_id = *frame_of;
  const std::optional<devtools::PostedMessage> posted =
      devtools::read_posted_message(string_member(params, "payload"));
  if (!posted) return;
  std::wstring json;
  std::optional<std::wstring> text;
  if (posted->is_text) {
    text = widen(posted->body);
    json = widen(devtools::to_wire(Json(posted->body)));
  } else {
    json = widen(posted->body);
  }
  auto args = make_com<standin::WebMessageArgs>(widen(contexts_.url_of(frame_id)), json, text);
  if (frame_id == page_target_) {
    webview_->raise_web_message(args.Get());
  } else if (auto frame = frames_.find(frame_id); frame != frames_.end()) {
    ComPtr<Frame> target = frame->second.frame;
    target->raise_web_message(args.Get());
  } else {
    record({{"event", "message_from_unknown_frame"}, {"frame", frame_id}});
  }
}

HRESULT ChromiumEngine::execute_script(Webview* webview, Frame* frame, const std::wstring& script,
                                       ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) {
  if (closed_ || !devtools_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  std::string frame_id;
  if (frame == nullptr) {
    if (webview != webview_.Get()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    frame_id = page_target_;
  } else {
    for (const auto& [id, entry] : frames_) {
      if (entry.frame.Get() == frame) frame_id = id;
    }
    if (frame_id.empty()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  evaluate(frame_id, script, std::move(handler));
  return S_OK;
}

void ChromiumEngine::evaluate(const std::string& frame_id, const std::wstring& script,
                              ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) {
  const std::optional<devtools::FrameMap::Context> context = contexts_.context_of(frame_id);
  // A crashed document never answers: the script fails now, not when the page comes back.
  if (!context || devtools_->crashed(context->session)) {
    // No document to run in (it is being replaced): the script goes nowhere.
    if (handler) standin::post([handler] { handler->Invoke(E_FAIL, L"null"); });
    return;
  }
  devtools_->send(
      context->session, "Runtime.evaluate",
      {{"expression", shell::narrow(script)}, {"contextId", context->id}, {"returnByValue", true}},
      [handler](const Json& result, const std::string& error) {
        if (!handler) return;
        if (!error.empty()) {
          handler->Invoke(E_FAIL, L"null");
          return;
        }
        const Json* value = member(object_member(result, "result"), "value");
        const std::wstring json = value == nullptr || member(result, "exceptionDetails") != nullptr
                                      ? L"null"
                                      : widen(devtools::to_wire(*value));
        handler->Invoke(S_OK, json.c_str());
      });
}

}  // namespace duvrel::chromium_runtime
