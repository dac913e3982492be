#include "webview.h"

#include "engine.h"

namespace duvrel::standin {
namespace {

// `*` in a filter matches any run of characters, everything else itself.
bool wildcard_match(std::wstring_view pattern, std::wstring_view text) {
  size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

HRESULT out_bool(BOOL* out, bool value) {
  if (out == nullptr) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

}  // namespace

// --- settings and profile -----------------------------------------------------------------------

HRESULT Settings::get_UserAgent(LPWSTR* value) { return out_string(value, user_agent_); }
HRESULT Settings::put_UserAgent(LPCWSTR value) {
  record_call("ICoreWebView2Settings2.put_UserAgent", {{"value", narrow(value)}});
  if (value == nullptr) return E_INVALIDARG;
  user_agent_ = value;
  user_agent_set_ = true;
  engine().settings_changed();
  return S_OK;
}
HRESULT Settings::get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) {
  if (value == nullptr) return E_POINTER;
  *value = hidden_pdf_items_;
  return S_OK;
}
HRESULT Settings::put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) {
  record_call("ICoreWebView2Settings7.put_HiddenPdfToolbarItems", {{"value", value}});
  hidden_pdf_items_ = value;
  return S_OK;
}

HRESULT Profile::get_ProfileName(LPWSTR* value) { return out_string(value, name_); }
HRESULT Profile::get_IsInPrivateModeEnabled(BOOL* value) { return out_bool(value, in_private_); }
HRESULT Profile::get_ProfilePath(LPWSTR* value) { return out_string(value, path_); }
HRESULT Profile::get_DefaultDownloadFolderPath(LPWSTR* value) {
  return out_string(value, download_folder_);
}
HRESULT Profile::put_DefaultDownloadFolderPath(LPCWSTR value) {
  record_call("ICoreWebView2Profile.put_DefaultDownloadFolderPath", {{"value", narrow(value)}});
  if (value == nullptr) return E_INVALIDARG;
  download_folder_ = value;
  return S_OK;
}
HRESULT Profile::get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) {
  if (value == nullptr) return E_POINTER;
  *value = color_scheme_;
  return S_OK;
}
HRESULT Profile::put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) {
  record_call("ICoreWebView2Profile.put_PreferredColorScheme",
              {{"value", static_cast<int>(value)}});
  color_scheme_ = value;
  engine().settings_changed();
  return S_OK;
}

// --- what the replay uses -----------------------------------------------------------------------

bool Webview::filters_match(std::wstring_view uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                            std::uint32_t source_kind) const {
  for (const ResourceFilter& filter : filters_) {
    const bool context_ok =
        filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context;
    if (context_ok && (filter.source_kinds & source_kind) != 0 && wildcard_match(filter.uri, uri)) {
      return true;
    }
  }
  return false;
}

size_t Webview::raise_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  return web_resource_requested_.raise(static_cast<ICoreWebView2*>(this), args);
}
size_t Webview::raise_frame_created(ICoreWebView2FrameCreatedEventArgs* args) {
  return frame_created_.raise(static_cast<ICoreWebView2*>(this), args);
}

size_t Webview::raise_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  return web_message_received_.raise(static_cast<ICoreWebView2*>(this), args);
}
size_t Webview::raise_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
  return new_window_requested_.raise(static_cast<ICoreWebView2*>(this), args);
}
size_t Webview::raise_download_starting(ICoreWebView2DownloadStartingEventArgs* args) {
  return download_starting_.raise(static_cast<ICoreWebView2*>(this), args);
}
size_t Webview::raise_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
  return permission_requested_.raise(static_cast<ICoreWebView2*>(this), args);
}
size_t Webview::raise_window_close_requested() {
  return window_close_requested_.raise(static_cast<ICoreWebView2*>(this),
                                       static_cast<IUnknown*>(nullptr));
}

size_t Webview::raise_process_failed(const ProcessFailure& failure) {
  // The handlers may close and release this web view: keep it alive until they return.
  ComPtr<Webview> self(this);
  auto args = make_com<ProcessFailedArgs>(failure);
  Json entry = failure_json(failure);
  entry["event"] = "process_failed";
  entry["handlers"] = process_failed_.size();
  record(std::move(entry));
  return process_failed_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void Webview::change_title(std::wstring title) {
  title_ = std::move(title);
  document_title_changed_.raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

bool Webview::navigate_now(const std::wstring& uri, bool user_initiated, bool fails) {
  const UINT64 id = ++navigation_id_;
  auto starting = make_com<NavigationStartingArgs>(uri, user_initiated, id);
  navigation_starting_.raise(static_cast<ICoreWebView2*>(this), starting.Get());
  const bool cancelled = starting->cancelled();
  // What a document created by this navigation would get before its own scripts.
  record({{"event", "navigation"},
          {"uri", narrow(uri)},
          {"user_initiated", user_initiated},
          {"cancelled", cancelled},
          {"fails", fails},
          {"document_scripts", script_ids_.size()},
          {"resource_filters", filters_.size()}});
  if (fails && !cancelled) {
    auto completed = make_com<NavigationCompletedArgs>(
        false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, id);
    navigation_completed_.raise(static_cast<ICoreWebView2*>(this), completed.Get());
    return false;
  }
  if (cancelled) {
    auto completed = make_com<NavigationCompletedArgs>(
        false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, id);
    navigation_completed_.raise(static_cast<ICoreWebView2*>(this), completed.Get());
    return true;
  }
  source_ = uri;
  auto loading = make_com<ContentLoadingArgs>(id);
  content_loading_.raise(static_cast<ICoreWebView2*>(this), loading.Get());
  auto completed =
      make_com<NavigationCompletedArgs>(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, id);
  navigation_completed_.raise(static_cast<ICoreWebView2*>(this), completed.Get());
  return false;
}

UINT64 Webview::begin_navigation(const std::wstring& uri, bool user_initiated) {
  const UINT64 id = ++navigation_id_;
  auto starting = make_com<NavigationStartingArgs>(uri, user_initiated, id);
  navigation_starting_.raise(static_cast<ICoreWebView2*>(this), starting.Get());
  record({{"event", "navigation"}, {"uri", narrow(uri)}, {"cancelled", starting->cancelled()}});
  if (!starting->cancelled()) return id;
  navigation_completed(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  return 0;
}

void Webview::content_loading(UINT64 id, const std::wstring& uri) {
  source_ = uri;
  auto loading = make_com<ContentLoadingArgs>(id);
  content_loading_.raise(static_cast<ICoreWebView2*>(this), loading.Get());
}

void Webview::navigation_completed(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  auto completed = make_com<NavigationCompletedArgs>(success, status, id);
  navigation_completed_.raise(static_cast<ICoreWebView2*>(this), completed.Get());
}

// --- ICoreWebView2 ------------------------------------------------------------------------------

HRESULT Webview::get_Settings(ICoreWebView2Settings** settings) {
  record_call("ICoreWebView2.get_Settings");
  if (settings == nullptr) return E_POINTER;
  return settings_.CopyTo(settings);
}

// After Close every method fails, as WebView2's do, with ERROR_INVALID_STATE.
constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

HRESULT Webview::get_Source(LPWSTR* uri) {
  if (closed_) return kClosed;
  return out_string(uri, source_);
}

HRESULT Webview::Navigate(LPCWSTR uri) {
  record_call("ICoreWebView2.Navigate", {{"uri", narrow(uri)}});
  if (closed_) return kClosed;
  if (uri == nullptr) return E_INVALIDARG;
  engine().navigate(*this, uri);
  return S_OK;
}

// WebView2 takes at most 2 MB of HTML (2 * 1024 * 1024 bytes), counted here as UTF-8.
constexpr size_t kMaxHtmlBytes = 2 * 1024 * 1024;

HRESULT Webview::NavigateToString(LPCWSTR html) {
  const std::string text = narrow(html);
  record_call(
      "ICoreWebView2.NavigateToString",
      {{"html", text.size() > 4096 ? text.substr(0, 4096) + "..." : text}, {"bytes", text.size()}});
  if (closed_) return kClosed;
  if (html == nullptr || text.size() > kMaxHtmlBytes) return E_INVALIDARG;
  return engine().navigate_to_string(*this, html);
}

#define DUVREL_STANDIN_EVENT(Interface, Event, list, Handler)               \
  HRESULT Webview::add_##Event(Handler* h, EventRegistrationToken* token) { \
    return list.add(#Interface ".add_" #Event, h, token);                   \
  }                                                                         \
  HRESULT Webview::remove_##Event(EventRegistrationToken token) {           \
    return list.remove(#Interface ".remove_" #Event, token);                \
  }
DUVREL_STANDIN_EVENT(ICoreWebView2, NavigationStarting, navigation_starting_,
                     ICoreWebView2NavigationStartingEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, ContentLoading, content_loading_,
                     ICoreWebView2ContentLoadingEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, SourceChanged, opaque_, ICoreWebView2SourceChangedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, HistoryChanged, opaque_,
                     ICoreWebView2HistoryChangedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, NavigationCompleted, navigation_completed_,
                     ICoreWebView2NavigationCompletedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, FrameNavigationStarting, opaque_,
                     ICoreWebView2NavigationStartingEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, FrameNavigationCompleted, opaque_,
                     ICoreWebView2NavigationCompletedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, ScriptDialogOpening, opaque_,
                     ICoreWebView2ScriptDialogOpeningEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, PermissionRequested, permission_requested_,
                     ICoreWebView2PermissionRequestedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, ProcessFailed, process_failed_,
                     ICoreWebView2ProcessFailedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, WebMessageReceived, web_message_received_,
                     ICoreWebView2WebMessageReceivedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, NewWindowRequested, new_window_requested_,
                     ICoreWebView2NewWindowRequestedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, DocumentTitleChanged, document_title_changed_,
                     ICoreWebView2DocumentTitleChangedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, ContainsFullScreenElementChanged, opaque_,
                     ICoreWebView2ContainsFullScreenElementChangedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, WebResourceRequested, web_resource_requested_,
                     ICoreWebView2WebResourceRequestedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2, WindowCloseRequested, window_close_requested_,
                     ICoreWebView2WindowCloseRequestedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2_2, WebResourceResponseReceived, opaque_,
                     ICoreWebView2WebResourceResponseReceivedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2_2, DOMContentLoaded, opaque_,
                     ICoreWebView2DOMContentLoadedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2_4, FrameCreated, frame_created_,
                     ICoreWebView2FrameCreatedEventHandler)
DUVREL_STANDIN_EVENT(ICoreWebView2_4, DownloadStarting, download_starting_,
                     ICoreWebView2DownloadStartingEventHandler)
#undef DUVREL_STANDIN_EVENT

HRESULT Webview::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) {
  const std::wstring id = std::to_wstring(next_script_id_++);
  record_call("ICoreWebView2.AddScriptToExecuteOnDocumentCreated",
              {{"script", narrow(script)}, {"id", narrow(id)}});
  if (script == nullptr) return E_INVALIDARG;
  script_ids_.push_back(id);
  scripts_.emplace_back(script);
  engine().scripts_changed(*this);
  if (h != nullptr) {
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> handler(h);
    post([handler, id] { handler->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT Webview::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  record_call("ICoreWebView2.RemoveScriptToExecuteOnDocumentCreated", {{"id", narrow(id)}});
  if (id == nullptr) return S_OK;
  for (size_t i = 0; i < script_ids_.size(); ++i) {
    if (script_ids_[i] != id) continue;
    script_ids_.erase(script_ids_.begin() + static_cast<std::ptrdiff_t>(i));
    scripts_.erase(scripts_.begin() + static_cast<std::ptrdiff_t>(i));
    engine().scripts_changed(*this);
    break;
  }
  return S_OK;
}

HRESULT Webview::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* h) {
  record_call("ICoreWebView2.ExecuteScript", {{"script", narrow(script)}});
  if (closed_) return kClosed;
  if (script == nullptr) return E_INVALIDARG;
  if (script_sink_ != nullptr) script_sink_->push_back(narrow(script));
  return engine().execute_script(this, nullptr, script,
                                 ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(h));
}

HRESULT Webview::Reload() {
  record_call("ICoreWebView2.Reload");
  engine().reload(*this);
  return S_OK;
}
HRESULT Webview::PostWebMessageAsJson(LPCWSTR json) {
  record_call("ICoreWebView2.PostWebMessageAsJson", {{"json", narrow(json)}});
  if (json == nullptr) return E_INVALIDARG;
  return engine().post_web_message(*this, json, false);
}
HRESULT Webview::PostWebMessageAsString(LPCWSTR text) {
  record_call("ICoreWebView2.PostWebMessageAsString", {{"text", narrow(text)}});
  if (text == nullptr) return E_INVALIDARG;
  return engine().post_web_message(*this, text, true);
}
// The browser's process is a Linux one, whose id means nothing to a Windows program.
HRESULT Webview::get_BrowserProcessId(UINT32* value) {
  if (value == nullptr) return E_POINTER;
  if (!engine().accepts_unsupported())
    return not_implemented("ICoreWebView2", "get_BrowserProcessId");
  *value = GetCurrentProcessId();
  return S_OK;
}
void Webview::set_history(bool can_go_back, bool can_go_forward) {
  can_go_back_ = can_go_back;
  can_go_forward_ = can_go_forward;
}
HRESULT Webview::get_CanGoBack(BOOL* value) {
  if (closed_) return kClosed;
  return out_bool(value, can_go_back_);
}
HRESULT Webview::get_CanGoForward(BOOL* value) {
  if (closed_) return kClosed;
  return out_bool(value, can_go_forward_);
}
HRESULT Webview::GoBack() {
  record_call("ICoreWebView2.GoBack");
  if (closed_) return kClosed;
  return engine().go(*this, -1);
}
HRESULT Webview::GoForward() {
  record_call("ICoreWebView2.GoForward");
  if (closed_) return kClosed;
  return engine().go(*this, 1);
}
HRESULT Webview::Stop() {
  record_call("ICoreWebView2.Stop");
  return engine().accepts_unsupported() ? S_OK : not_implemented("ICoreWebView2", "Stop");
}
HRESULT Webview::get_DocumentTitle(LPWSTR* title) {
  if (closed_) return kClosed;
  return out_string(title, title_);
}
HRESULT Webview::OpenDevToolsWindow() {
  record_call("ICoreWebView2.OpenDevToolsWindow");
  return engine().accepts_unsupported() ? S_OK
                                        : not_implemented("ICoreWebView2", "OpenDevToolsWindow");
}
HRESULT Webview::get_ContainsFullScreenElement(BOOL* value) {
  if (!engine().accepts_unsupported()) {
    return not_implemented("ICoreWebView2", "get_ContainsFullScreenElement");
  }
  return out_bool(value, false);
}

HRESULT Webview::AddWebResourceRequestedFilter(const LPCWSTR uri,
                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  record_call("ICoreWebView2.AddWebResourceRequestedFilter",
              {{"uri", narrow(uri)}, {"context", static_cast<int>(context)}});
  if (uri == nullptr) return E_INVALIDARG;
  // The original filter covers document requests only; workers need the newer call.
  filters_.push_back({uri, context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT});
  engine().filters_changed(*this);
  return S_OK;
}

HRESULT Webview::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  record_call("ICoreWebView2.RemoveWebResourceRequestedFilter",
              {{"uri", narrow(uri)}, {"context", static_cast<int>(context)}});
  if (uri == nullptr) return E_INVALIDARG;
  std::erase_if(filters_, [&](const ResourceFilter& f) {
    return f.uri == uri && f.context == context &&
           f.source_kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
  });
  engine().filters_changed(*this);
  return S_OK;
}

HRESULT Webview::get_Environment(ICoreWebView2Environment** environment) {
  if (environment == nullptr) return E_POINTER;
  return environment_.CopyTo(environment);
}

HRESULT Webview::SetVirtualHostNameToFolderMapping(LPCWSTR host, LPCWSTR folder,
                                                   COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND kind) {
  record_call(
      "ICoreWebView2_3.SetVirtualHostNameToFolderMapping",
      {{"host", narrow(host)}, {"folder", narrow(folder)}, {"kind", static_cast<int>(kind)}});
  return engine().accepts_unsupported() ? S_OK : E_NOTIMPL;
}

HRESULT Webview::get_Profile(ICoreWebView2Profile** profile) {
  record_call("ICoreWebView2_13.get_Profile");
  if (profile == nullptr) return E_POINTER;
  return profile_.CopyTo(profile);
}

HRESULT Webview::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  record_call("ICoreWebView2_22.AddWebResourceRequestedFilterWithRequestSourceKinds",
              {{"uri", narrow(uri)}, {"context", static_cast<int>(context)}, {"kinds", kinds}});
  if (uri == nullptr) return E_INVALIDARG;
  filters_.push_back({uri, context, kinds});
  engine().filters_changed(*this);
  return S_OK;
}

HRESULT Webview::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  record_call("ICoreWebView2_22.RemoveWebResourceRequestedFilterWithRequestSourceKinds",
              {{"uri", narrow(uri)}, {"context", static_cast<int>(context)}, {"kinds", kinds}});
  if (uri == nullptr) return E_INVALIDARG;
  std::erase_if(filters_, [&](const ResourceFilter& f) {
    return f.uri == uri && f.context == context && f.source_kinds == kinds;
  });
  engine().filters_changed(*this);
  return S_OK;
}

}  // namespace duvrel::standin
