// Frames, their JavaScript contexts, posted messages and ExecuteScript.
#include "../standin/event_args.h"
#include "chromium_engine.h"

namespace duvrel::chromium_runtime {

using standin::make_com;
using standin::record;
using standin::wide;

// The frame is stored in frames_ before its event is raised, so a handler that runs a script in
// the new frame gets past the lookup in execute_script(). A repeated id is ignored, and so is a
// frame whose parent is neither the page nor in frames_.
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
    // Holds its own reference to the parent: the insertion below can rehash frames_ and invalidate
    // the iterator, and handlers may cause further changes.
    ComPtr<Frame> parent_frame = parent->second.frame;
    frames_[frame_id] = {frame, parent_id};
    parent_frame->raise_frame_created(args.Get());
  }
}

// Removes a frame and everything below it. With A holding B and B holding C, detaching A erases A,
// B and C from frames_ in that order, while destroy() runs for C, then B, then A. An unknown id
// does nothing.
void ChromiumEngine::on_frame_detached(const std::string& frame_id) {
  auto it = frames_.find(frame_id);
  if (it == frames_.end()) return;
  ComPtr<Frame> frame = it->second.frame;
  frames_.erase(it);
  frame_contexts_.erase(frame_id);
  frame_urls_.erase(frame_id);
  // Its own children go first, as their documents went with it.
  std::vector<std::string> children;
  // The ids are collected first because each recursive call erases from frames_, which this loop
  // is still walking.
  for (const auto& [id, entry] : frames_) {
    if (entry.parent == frame_id) children.push_back(id);
  }
  for (const std::string& child : children) on_frame_detached(child);
  frame->destroy();
}

void ChromiumEngine::destroy_child_frames() {
  // Collected before detaching for the same reason; deeper frames are reached through the
  // recursion.
  std::vector<std::string> top_children;
  for (const auto& [id, entry] : frames_) {
    if (entry.parent == page_target_) top_children.push_back(id);
  }
  for (const std::string& id : top_children) on_frame_detached(id);
  // Frames whose parents were never seen.
  while (!frames_.empty()) on_frame_detached(frames_.begin()->first);
}

// Keeps two maps: context_frames_ leads from a context to its frame for incoming messages,
// frame_contexts_ from a frame to its current context for evaluate(). The session is part of the
// key because sessions in different browser processes can use the same context id.
void ChromiumEngine::on_context_created(const std::string& session, const Json& context) {
  const Json aux = context.value("auxData", Json::object());
  if (!aux.value("isDefault", false)) return;  // extension and isolated worlds
  const std::string frame_id = aux.value("frameId", "");
  const std::int64_t id = context.value("id", std::int64_t{0});
  context_frames_[{session, id}] = frame_id;
  frame_contexts_[frame_id] = {session, id};
}

void ChromiumEngine::on_context_destroyed(const std::string& session, std::int64_t id) {
  auto it = context_frames_.find({session, id});
  if (it == context_frames_.end()) return;
  auto current = frame_contexts_.find(it->second);
  // A new document's context may be announced before the old one's end. If the frame is already at
  // context 7 when 5 is destroyed, the entry for 7 stays and only the pair for 5 goes.
  if (current != frame_contexts_.end() && current->second.session == session &&
      current->second.id == id) {
    frame_contexts_.erase(current);
  }
  context_frames_.erase(it);
}

void ChromiumEngine::on_binding_called(const std::string& session, const Json& params) {
  if (params.value("name", "") != "__duvrelRuntimeMessage" || !webview_ || closed_) return;
  auto context =
      context_frames_.find({session, params.value("executionContextId", std::int64_t{0})});
  if (context == context_frames_.end()) return;
  const std::string& frame_id = context->second;
  const std::string payload = params.value("payload", "");
  if (payload.empty()) return;
  std::wstring json;
  std::optional<std::wstring> text;
  // The first character tells the kind. A payload of sHello gives the text Hello and the JSON
  // "Hello" with its quotes; after any other first character the rest is taken as JSON already,
  // and text stays unset.
  if (payload[0] == 's') {
    text = wide(payload.substr(1));
    json = wide(Json(payload.substr(1)).dump(-1, ' ', false, Json::error_handler_t::replace));
  } else {
    json = wide(payload.substr(1));
  }
  auto url = frame_urls_.find(frame_id);
  auto args = make_com<standin::WebMessageArgs>(
      url == frame_urls_.end() ? std::wstring() : wide(url->second), json, text);
  if (frame_id == page_target_) {
    webview_->raise_web_message(args.Get());
  } else if (auto frame = frames_.find(frame_id); frame != frames_.end()) {
    // Keeps the frame alive while its handlers run, even if they lead to its removal from frames_.
    ComPtr<Frame> target = frame->second.frame;
    target->raise_web_message(args.Get());
  } else {
    record({{"event", "message_from_unknown_frame"}, {"frame", frame_id}});
  }
}

// S_OK means only that the script was handed on; its outcome comes later through the handler. When
// an error is returned here, the handler is not called.
HRESULT ChromiumEngine::execute_script(Webview* webview, Frame* frame, const std::wstring& script,
                                       ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) {
  if (closed_ || !devtools_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  std::string frame_id;
  if (frame == nullptr) {
    if (webview != webview_.Get()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    frame_id = page_target_;
  } else {
    // frames_ is keyed by id, so finding a frame by its pointer takes a walk. A detached frame has
    // no entry left and gets the error below.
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
  // The context is looked up now and its id sent along, so the script runs in the document present
  // at this call and not in a later one. If that context is gone when the command arrives, the
  // browser's error becomes E_FAIL.
  auto context = frame_contexts_.find(frame_id);
  if (context == frame_contexts_.end()) {
    // No document to run in (it is being replaced): the script goes nowhere.
    if (handler) standin::post([handler] { handler->Invoke(E_FAIL, L"null"); });
    return;
  }
  devtools_->send(context->second.session, "Runtime.evaluate",
                  {{"expression", standin::utf8(script)},
                   {"contextId", context->second.id},
                   {"returnByValue", true}},
                  [handler](const Json& result, const std::string& error) {
                    if (!handler) return;
                    if (!error.empty()) {
                      handler->Invoke(E_FAIL, L"null");
                      return;
                    }
                    const Json value = result.value("result", Json::object());
                    const auto found = value.find("value");
                    // A script that throws, or a result with no JSON value such as undefined,
                    // gives null with S_OK. 1+1 gives 2, and a string keeps its quotes.
                    const std::wstring json =
                        found == value.end() || result.contains("exceptionDetails")
                            ? L"null"
                            : wide(found->dump(-1, ' ', false, Json::error_handler_t::replace));
                    handler->Invoke(S_OK, json.c_str());
                  });
}

}  // namespace duvrel::chromium_runtime
