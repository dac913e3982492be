#include "chromium_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devtools/base64.h"
#include "devtools/console_text.h"
#include "devtools/message_entry.h"
#include "runtime_config.h"
#include "webview2_runtime/keys/browser_keys.h"

namespace duvrel::chromium_runtime {
namespace {

constexpr char kSignalBinding[] = "__duvrelEngineSignal";

using shell::narrow;
using shell::widen;
using standin::record;

// The top document's window.close() as WebView2 has it: a request to the host. The binding is
// taken and removed before the page runs; frames (which no window.close() closes) leave it.
constexpr char kWindowCloseBinding[] = "__duvrelWindowClose";
std::string window_close_script() {
  return std::string(
             "(() => {\n"
             "  const ask = globalThis.") +
         kWindowCloseBinding +
         ";\n"
         "  if (typeof ask !== 'function') return;\n"
         "  delete globalThis." +
         kWindowCloseBinding +
         ";\n"
         "  if (window.top !== window) return;\n"
         "  Object.defineProperty(window, 'close', {value: function close() { ask(''); },\n"
         "                                          writable: true, configurable: true});\n"
         "})();";
}

}  // namespace

void ChromiumEngine::set_up_session(const std::string& session, bool top,
                                    std::function<void()> ready) {
  devtools_->send(session, "Page.enable");
  devtools_->send(session, "Runtime.enable");
  devtools_->send(session, "Runtime.addBinding", {{"name", devtools::kMessageBinding}});
  devtools_->send(session, "Runtime.addBinding", {{"name", kSignalBinding}});
  start_network(session);
  if (top) devtools_->send(session, "Page.setLifecycleEventsEnabled", {{"enabled", true}});
  devtools_->send(session, "Page.addScriptToEvaluateOnNewDocument",
                  {{"source", std::string(devtools::message_entry_script())}});
  devtools_->send(session, "Page.addScriptToEvaluateOnNewDocument", {{"source", signal_script()}});
  devtools_->send(session, "Page.addScriptToEvaluateOnNewDocument",
                  {{"source", devtools::browser_keys_guard_script()}});
  if (top) {
    devtools_->send(session, "Runtime.addBinding", {{"name", kWindowCloseBinding}});
    devtools_->send(session, "Page.addScriptToEvaluateOnNewDocument",
                    {{"source", window_close_script()}});
  }
  sync_scripts(session);
  devtools_->send(session, "Target.setAutoAttach",
                  {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
  if (top && webview_) {
    apply_settings();
    apply_bounds();
  }
  devtools_->send(session, "Runtime.runIfWaitingForDebugger", Json::object(),
                  [this, session, ready](const Json&, const std::string&) {
                    if (auto it = sessions_.find(session); it != sessions_.end())
                      it->second.ready = true;
                    if (ready) ready();
                  });
}

// Brings a session's document-created scripts in line with the program's, in its order.
void ChromiumEngine::sync_scripts(const std::string& session) {
  if (!webview_) return;
  Session& state = sessions_[session];
  const auto& ids = webview_->document_script_ids();
  const auto& scripts = webview_->document_scripts();
  for (auto it = state.scripts.begin(); it != state.scripts.end();) {
    if (std::find(ids.begin(), ids.end(), it->first) != ids.end() || it->second.removed) {
      ++it;
    } else if (it->second.identifier.empty()) {
      it->second.removed = true;  // removed when the add is answered
      ++it;
    } else {
      devtools_->send(session, "Page.removeScriptToEvaluateOnNewDocument",
                      {{"identifier", it->second.identifier}});
      it = state.scripts.erase(it);
    }
  }
  for (size_t i = 0; i < ids.size() && i < scripts.size(); ++i) {
    if (state.scripts.count(ids[i]) != 0) continue;
    state.scripts[ids[i]] = SessionScript{};
    devtools_->send(session, "Page.addScriptToEvaluateOnNewDocument",
                    {{"source", narrow(scripts[i])}},
                    [this, session, id = ids[i]](const Json& result, const std::string&) {
                      auto s = sessions_.find(session);
                      if (s == sessions_.end()) return;
                      auto script = s->second.scripts.find(id);
                      if (script == s->second.scripts.end()) return;
                      const std::string identifier = string_member(result, "identifier");
                      if (!script->second.removed) {
                        script->second.identifier = identifier;
                        return;
                      }
                      if (!identifier.empty()) {
                        devtools_->send(session, "Page.removeScriptToEvaluateOnNewDocument",
                                        {{"identifier", identifier}});
                      }
                      s->second.scripts.erase(script);
                    });
  }
}

void ChromiumEngine::scripts_changed(Webview& webview) {
  if (&webview != webview_.Get() || !devtools_) return;
  for (auto& [session, state] : sessions_) sync_scripts(session);
}

void ChromiumEngine::settings_changed() {
  if (webview_ && devtools_ && !page_session_.empty()) apply_settings();
}

// The settings DevTools can express; the rest (menus, accelerators, autofill) have no equivalent
// in a headless browser and stay recorded only.
void ChromiumEngine::apply_settings() {
  const auto& settings = webview_->settings_object();
  devtools_->send(page_session_, "Emulation.setScriptExecutionDisabled",
                  {{"value", !settings.script_enabled()}});
  if (const std::wstring* agent = settings.user_agent_override()) {
    devtools_->send(page_session_, "Emulation.setUserAgentOverride",
                    {{"userAgent", narrow(*agent)}});
  }
  std::string scheme;
  switch (webview_->profile_object().color_scheme()) {
    case COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK:
      scheme = "dark";
      break;
    case COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT:
      scheme = "light";
      break;
    default:
      break;  // the system's, which is the browser's own default
  }
  devtools_->send(
      page_session_, "Emulation.setEmulatedMedia",
      {{"features", Json::array({{{"name", "prefers-color-scheme"}, {"value", scheme}}})}});
}

void ChromiumEngine::bounds_changed(Controller& controller) {
  if (&controller == controller_.Get()) apply_bounds();
}

// The child window takes the bounds in physical pixels; the page is laid out in CSS pixels at the
// controller's scale and its frames come at the physical size, painted 1:1.
void ChromiumEngine::apply_bounds() {
  if (!controller_ || page_session_.empty()) return;
  const RECT bounds = controller_->physical_bounds();
  // The page's zoom is browser zoom: layout width and devicePixelRatio change with it.
  const double scale = controller_->scale() * controller_->zoom();
  const long width = bounds.right - bounds.left;
  const long height = bounds.bottom - bounds.top;
  if (screen_) {
    screen_->set_bounds(bounds);
    screen_moved();
  }
  // A zero size would switch the override off rather than make an empty page.
  if (width <= 0 || height <= 0) return;
  const long css_width = std::max(1L, std::lround(width / scale));
  const long css_height = std::max(1L, std::lround(height / scale));
  if (css_width == applied_.width && css_height == applied_.height && scale == applied_.scale) {
    return;
  }
  applied_ = {css_width, css_height, scale};
  Json metrics = {{"width", css_width},
                  {"height", css_height},
                  {"deviceScaleFactor", scale},
                  {"mobile", false}};
  // Frames come at the page's CSS size times the browser's own scale (the screen's when the browser
  // started): at another scale the picture is scaled to match, and painted from the top left.
  const double browser_scale = devtools_->browser_scale();
  if (std::abs(scale - browser_scale) > 1e-6) metrics["scale"] = scale / browser_scale;
  devtools_->send(page_session_, "Emulation.setDeviceMetricsOverride", std::move(metrics));
  record(
      {{"event", "page_metrics"}, {"width", css_width}, {"height", css_height}, {"scale", scale}});
}

void ChromiumEngine::visibility_changed(Controller& controller) {
  if (&controller != controller_.Get() || !screen_) return;
  BOOL visible = TRUE;
  controller.get_IsVisible(&visible);
  screen_->set_visible(visible != FALSE);
}

void ChromiumEngine::closed(Webview& webview) {
  if (&webview != webview_.Get() || closed_) return;
  closed_ = true;
  stop_probe();
  screen_.reset();
  destroy_child_frames();
  // No download starts for a closed page, and a new page comes with a new browser, which makes
  // the folder again (start_downloads): nothing of this run's is left in the temporary folder.
  // (The runtime's static objects are not destroyed when the program ends under Wine.)
  remove_download_folder();
  if (devtools_ && !page_target_.empty()) {
    devtools_->send("", "Target.closeTarget", {{"targetId", page_target_}});
  }
}

// --- navigation ---------------------------------------------------------------------------------

void ChromiumEngine::reload(Webview& webview) {
  if (&webview != webview_.Get() || closed_ || !devtools_) return;
  // Also what brings a crashed page back: the browser answers it, not the renderer.
  devtools_->send(page_session_, "Page.reload");
}

void ChromiumEngine::navigate(Webview& webview, const std::wstring& uri) {
  if (&webview != webview_.Get() || closed_) return;
  devtools_->send(page_session_, "Page.navigate", {{"url", narrow(uri)}},
                  [](const Json&, const std::string& error) {
                    // A navigation that fails is told when its document's request fails, whoever
                    // started it (page_network.cpp); one DevTools refuses outright never began.
                    if (!error.empty()) record({{"event", "navigate_refused"}, {"error", error}});
                  });
}

// A data: document, whose origin is opaque as WebView2's string documents' is: the browser asks
// nobody for it, so its NavigationStarting is raised here.
HRESULT ChromiumEngine::navigate_to_string(Webview& webview, const std::wstring& html) {
  if (&webview != webview_.Get() || closed_ || !devtools_)
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  const std::string text = narrow(html);
  const std::string url = "data:text/html;charset=utf-8;base64," +
                          devtools::base64_encode(std::span(
                              reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Like Navigate, the events come after the call has returned.
  standin::post([this, url, self = ComPtr<Webview>(&webview)] {
    if (self.Get() != webview_.Get() || closed_ || !devtools_) return;
    const UINT64 id = webview_->begin_navigation(widen(url), false);
    if (id == 0) return;  // cancelled, and reported so
    navigation_ = id;
    expected_document_ = url;
    navigate(*webview_.Get(), widen(url));
  });
  return S_OK;
}

// Back and forward go to the browser's history entries, as a navigation the program sees like any
// other (the companion keeps pages out of the back-forward cache, whose restores load nothing).
HRESULT ChromiumEngine::go(Webview& webview, int step) {
  if (&webview != webview_.Get() || closed_ || !devtools_) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  // The entry is picked from the history as the browser has it now, not as last heard.
  refresh_history([this, step] {
    const std::int64_t target = history_.current + step;
    // Nowhere to go: nothing happens, as CanGoBack/CanGoForward say.
    if (target < 0 || target >= static_cast<std::int64_t>(history_.entries.size())) return;
    const size_t entry = static_cast<size_t>(target);
    // From the browser's cache the document asks nobody: its NavigationStarting is raised here.
    const UINT64 navigation = webview_->begin_navigation(widen(history_.urls[entry]), false);
    if (navigation == 0) return;  // cancelled, and reported so
    navigation_ = navigation;
    expected_document_ = history_.urls[entry];
    devtools_->send(page_session_, "Page.navigateToHistoryEntry",
                    {{"entryId", history_.entries[entry]}});
  });
  return S_OK;
}

void ChromiumEngine::refresh_history(std::function<void()> then) {
  if (!devtools_ || page_session_.empty()) return;
  devtools_->send(page_session_, "Page.getNavigationHistory", Json::object(),
                  [this, then](const Json& result, const std::string& error) {
                    if (!error.empty() || !webview_ || closed_ || !devtools_) return;
                    history_ = History{};
                    if (const Json* entries = member(result, "entries");
                        entries && entries->is_array()) {
                      for (const Json& entry : *entries) {
                        history_.entries.push_back(integer_member(entry, "id").value_or(0));
                        history_.urls.push_back(string_member(entry, "url"));
                      }
                    }
                    history_.current = integer_member(result, "currentIndex").value_or(-1);
                    webview_->set_history(
                        history_.current > 0,
                        history_.current + 1 < static_cast<std::int64_t>(history_.entries.size()));
                    if (then) then();
                  });
}

void ChromiumEngine::on_frame_navigated(const std::string& session, const Json& frame) {
  const std::string id = string_member(frame, "id");
  const std::string url = string_member(frame, "url") + string_member(frame, "urlFragment");
  if (id != page_target_ || !webview_) return;
  (void)session;
  // The old document's frames went with it, and its title.
  destroy_child_frames();
  document_titled_ = false;
  // A document of the program's navigations, the engine's error page too: frames may begin.
  if (navigation_ != 0 || webview_->current_navigation() != 0) program_document_ = true;
  // The engine's own error page is reported by the navigation that failed.
  expected_document_.clear();
  if (url.rfind("chrome-error:", 0) == 0) return;
  const UINT64 navigation = navigation_ != 0 ? navigation_ : webview_->current_navigation();
  navigation_ = 0;
  loading_ = navigation;
  refresh_history();
  webview_->content_loading(navigation, widen(url));
}

// The top document asked to close its window. WebView2 then raises WindowCloseRequested (no
// arguments) and leaves the web view as it is: closing it, and its window where that makes
// sense, is the program's. A browser tab's own rule (a script may close only a window it
// opened, or one with a single history entry) is not a web view's: the top document's
// window.close() reaches the runtime through its binding (window_close_script), and a tab the
// engine closed all the same is reported once too.
void ChromiumEngine::on_window_close_requested(bool tab_gone) {
  if (closed_ || !webview_ || (tab_gone && close_requested_)) return;
  close_requested_ = true;
  record({{"event", "window_close_requested"},
          {"tabGone", tab_gone},
          {"handlers", webview_->raise_window_close_requested()}});
}

void ChromiumEngine::on_console(const std::string& session, const std::string& line) {
  const RuntimeConfig& config = runtime_config();
  if (!config.console_path.empty()) {
    HANDLE file = CreateFileW(config.console_path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::string text = line + "\n";
      DWORD written = 0;
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  // The renderer of the document that wrote the line: the page's, or an out-of-process frame's.
  if (!config.crash_on.empty() && line.find(config.crash_on) != std::string::npos && devtools_ &&
      sessions_.count(session) != 0) {
    record({{"event", "crash_requested"}, {"top", session == page_session_}});
    devtools_->send(session, "Page.crash");
  }
  if (!config.close_on.empty() && line.find(config.close_on) != std::string::npos && controller_) {
    HWND parent = nullptr;
    controller_->get_ParentWindow(&parent);
    if (HWND top = GetAncestor(parent, GA_ROOT)) PostMessageW(top, WM_CLOSE, 0, 0);
  }
}

// --- events -------------------------------------------------------------------------------------

void ChromiumEngine::on_event(const std::string& session, const std::string& method,
                              const Json& params) {
  contexts_.on_event(session, method, params);
  if (method == "Fetch.requestPaused") {
    on_request_paused(params);
  } else if (method == "Network.loadingFailed" || method == "Network.loadingFinished") {
    on_loading_ended(method, params);
  } else if (method == "Page.screencastFrame") {
    on_screencast_frame(session, params);
  } else if (method == "Page.lifecycleEvent") {
    on_lifecycle(session, params);
  } else if (method == "Runtime.bindingCalled" &&
             string_member(params, "name") == kWindowCloseBinding) {
    if (session == page_session_) on_window_close_requested(false);
  } else if (method == "Runtime.bindingCalled") {
    if (string_member(params, "name") == kSignalBinding) {
      on_signal(session, params);
    } else {
      on_binding_called(session, params);
    }
  } else if (method == "Page.frameAttached") {
    on_frame_attached(string_member(params, "frameId"), string_member(params, "parentFrameId"));
  } else if (method == "Page.frameDetached") {
    // A frame moving into a process of its own ("swap") lives on.
    if (string_member(params, "reason") != "swap")
      on_frame_detached(string_member(params, "frameId"));
  } else if (method == "Page.frameNavigated") {
    on_frame_navigated(session, object_member(params, "frame"));
  } else if (method == "Page.navigatedWithinDocument") {
    if (session == page_session_) refresh_history();
  } else if (method == "Page.loadEventFired") {
    if (session == page_session_ && loading_ != 0 && webview_) {
      const UINT64 id = std::exchange(loading_, 0);
      webview_->navigation_completed(id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
    }
  } else if (method == "Browser.downloadWillBegin") {
    on_download_begins(params);
  } else if (method == "Browser.downloadProgress") {
    on_download_progress(params);
  } else if (method == "Page.javascriptDialogOpening") {
    // Nobody can answer a dialog in a headless browser: alerts are taken as read, questions as
    // declined, so the page goes on.
    const std::string type = string_member(params, "type");
    devtools_->send(session, "Page.handleJavaScriptDialog", {{"accept", type == "alert"}});
    record({{"event", "dialog"}, {"type", type}, {"message", string_member(params, "message")}});
  } else if (method == "Page.windowOpen") {
    if (webview_) {
      auto args = standin::make_com<standin::NewWindowArgs>(widen(string_member(params, "url")),
                                                            bool_member(params, "userGesture"));
      webview_->raise_new_window(args.Get());
      record({{"event", "new_window"},
              {"url", string_member(params, "url")},
              {"outcome", args->outcome()}});
    }
  } else if (method == "Target.targetCreated") {
    // The web view opens no windows of its own: whatever the program did with NewWindowRequested,
    // the browser's new tab is closed.
    const Json info = object_member(params, "targetInfo");
    if (string_member(info, "type") == "page" && !page_target_.empty() &&
        string_member(info, "openerId") == page_target_) {
      devtools_->send("", "Target.closeTarget", {{"targetId", string_member(info, "targetId")}});
    }
  } else if (method == "Target.targetCrashed") {
    on_target_crashed(params);
  } else if (method == "Inspector.targetReloadedAfterCrash") {
    // The page's frames come from the new renderer only once they are asked for again.
    if (session == page_session_ && screen_) start_screencast();
  } else if (method == "Target.targetInfoChanged") {
    const Json info = object_member(params, "targetInfo");
    // The browser's title for the page is its address until the document has a title, which the
    // document script tells.
    if (webview_ && string_member(info, "targetId") == page_target_) {
      address_title_ = widen(string_member(info, "title"));
      if (!document_titled_ && address_title_ != webview_->title())
        webview_->change_title(address_title_);
    }
  } else if (method == "Target.attachedToTarget") {
    const std::string child = string_member(params, "sessionId");
    const Json info = object_member(params, "targetInfo");
    if (session.empty() && string_member(info, "type") == "page" && page_target_.empty()) {
      adopt_first_tab(child, string_member(info, "targetId"));
    } else if (string_member(info, "type") == "iframe" && sessions_.count(session) != 0) {
      sessions_[child].target_id = string_member(info, "targetId");
      set_up_session(child, false, nullptr);
    } else {
      // Workers and the like run unwatched, but they wait for this.
      devtools_->send(child, "Runtime.runIfWaitingForDebugger");
    }
  } else if (method == "Target.detachedFromTarget") {
    const std::string child = string_member(params, "sessionId");
    if (!child.empty() && child == page_session_) on_window_close_requested(true);
    sessions_.erase(child);
    contexts_.forget_session(child);
  } else if (method == "Runtime.consoleAPICalled") {
    on_console(session, devtools::format_console_call(params));
  } else if (method == "Runtime.exceptionThrown") {
    on_console(session, devtools::format_uncaught_exception(params));
  }
}

}  // namespace duvrel::chromium_runtime
