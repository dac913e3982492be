// Frames, their JavaScript contexts, posted messages and ExecuteScript.
#include "chromium_engine.h"
#include "devtools/message_entry.h"
#include "webview2_runtime/objects/event_args.h"

namespace duvrel::chromium_runtime {

using shell::narrow;
using shell::widen;
using standin::make_com;
using standin::record;

namespace {

constexpr char kScriptGroup[] = "duvrel-execute-script-";
// A value JSON cannot encode (undefined, a function, a cycle, a throwing toJSON) is null.
constexpr char kToJson[] =
    "function (value) { try { const json = JSON.stringify(value); "
    "return json === undefined ? 'null' : json; } catch (e) { return 'null'; } }";

}  // namespace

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

// To the top document's 'message' listeners (the message entry's), as the JSON's value or the text.
HRESULT ChromiumEngine::post_web_message(Webview& webview, const std::wstring& message,
                                         bool is_text) {
  if (&webview != webview_.Get() || closed_ || !devtools_)
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  const std::optional<Json> value =
      is_text ? std::optional<Json>(Json(narrow(message))) : devtools::parse_json(narrow(message));
  if (!value) return E_INVALIDARG;
  const std::optional<devtools::FrameMap::Context> context = contexts_.context_of(page_target_);
  // No document now: the message goes nowhere, as it would between documents.
  if (!context) return S_OK;
  devtools_->send(
      context->session, "Runtime.evaluate",
      {{"expression", "globalThis.__duvrelEngineDeliver(" + devtools::to_wire(*value) + ")"},
       {"contextId", context->id}});
  return S_OK;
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
  // WebView2's result is the value as JSON.stringify gives it ("null" for undefined, a value it
  // cannot encode, or an exception): the page's own serialiser, key order and number forms
  // included, so the value stays in the page and is turned into JSON there.
  const std::string session = context->session;
  const std::int64_t context_id = context->id;
  // A group of its own: releasing it frees nothing another script still needs.
  static unsigned long scripts_run = 0;
  const std::string group = kScriptGroup + std::to_string(++scripts_run);
  devtools_->send(
      session, "Runtime.evaluate",
      {{"expression", narrow(script)}, {"contextId", context_id}, {"objectGroup", group}},
      [this, handler, session, context_id, group](const Json& result, const std::string& error) {
        const Json* value = member(result, "result");
        if (!error.empty() || value == nullptr || member(result, "exceptionDetails") != nullptr ||
            !devtools_) {
          if (handler) handler->Invoke(error.empty() ? S_OK : E_FAIL, L"null");
          return;
        }
        Json argument = Json::object();
        if (const std::string id = string_member(*value, "objectId"); !id.empty()) {
          argument["objectId"] = id;
        } else if (const Json* unserializable = member(*value, "unserializableValue")) {
          argument["unserializableValue"] = *unserializable;
        } else if (const Json* plain = member(*value, "value")) {
          argument["value"] = *plain;
        }
        devtools_->send(
            session, "Runtime.callFunctionOn",
            {{"functionDeclaration", kToJson},
             {"executionContextId", context_id},
             {"arguments", Json::array({argument})},
             {"returnByValue", true}},
            [this, handler, session, group](const Json& json, const std::string& failure) {
              if (devtools_)
                devtools_->send(session, "Runtime.releaseObjectGroup", {{"objectGroup", group}});
              if (!handler) return;
              const Json* text = member(object_member(json, "result"), "value");
              const std::wstring answer = failure.empty() && text != nullptr && text->is_string()
                                              ? widen(text->get<std::string>())
                                              : L"null";
              handler->Invoke(failure.empty() ? S_OK : E_FAIL, answer.c_str());
            });
      });
}

}  // namespace duvrel::chromium_runtime
