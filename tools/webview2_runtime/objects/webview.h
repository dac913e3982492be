// The core web view with its settings and profile.
#pragma once

#include <string>
#include <vector>

#include "engine.h"
#include "event_args.h"
#include "events.h"
#include "process_failure.h"
#include "web_resource.h"

namespace duvrel::standin {

// Every BOOL setting: (declaring interface, name, WebView2's default).
#define DUVREL_STANDIN_BOOL_SETTINGS(X)                             \
  X(ICoreWebView2Settings, IsScriptEnabled, TRUE)                   \
  X(ICoreWebView2Settings, IsWebMessageEnabled, TRUE)               \
  X(ICoreWebView2Settings, AreDefaultScriptDialogsEnabled, TRUE)    \
  X(ICoreWebView2Settings, IsStatusBarEnabled, TRUE)                \
  X(ICoreWebView2Settings, AreDevToolsEnabled, TRUE)                \
  X(ICoreWebView2Settings, AreDefaultContextMenusEnabled, TRUE)     \
  X(ICoreWebView2Settings, AreHostObjectsAllowed, TRUE)             \
  X(ICoreWebView2Settings, IsZoomControlEnabled, TRUE)              \
  X(ICoreWebView2Settings, IsBuiltInErrorPageEnabled, TRUE)         \
  X(ICoreWebView2Settings3, AreBrowserAcceleratorKeysEnabled, TRUE) \
  X(ICoreWebView2Settings4, IsPasswordAutosaveEnabled, FALSE)       \
  X(ICoreWebView2Settings4, IsGeneralAutofillEnabled, TRUE)         \
  X(ICoreWebView2Settings5, IsPinchZoomEnabled, TRUE)               \
  X(ICoreWebView2Settings6, IsSwipeNavigationEnabled, TRUE)         \
  X(ICoreWebView2Settings8, IsReputationCheckingRequired, TRUE)     \
  X(ICoreWebView2Settings9, IsNonClientRegionSupportEnabled, FALSE)

class Settings final : public Versioned<ICoreWebView2Settings9> {
 public:
#define DUVREL_STANDIN_BOOL_ACCESSORS(Interface, Name, initial)         \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override {          \
    if (value == nullptr) return E_POINTER;                             \
    *value = Name##_;                                                   \
    return S_OK;                                                        \
  }                                                                     \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {           \
    record_call(#Interface ".put_" #Name, {{"value", value != FALSE}}); \
    Name##_ = value;                                                    \
    engine().settings_changed();                                        \
    return S_OK;                                                        \
  }
  DUVREL_STANDIN_BOOL_SETTINGS(DUVREL_STANDIN_BOOL_ACCESSORS)
#undef DUVREL_STANDIN_BOOL_ACCESSORS

  // --- what a browser engine reads ---
  bool script_enabled() const { return IsScriptEnabled_ != FALSE; }
  bool zoom_control_enabled() const { return IsZoomControlEnabled_ != FALSE; }
  bool browser_accelerator_keys_enabled() const {
    return AreBrowserAcceleratorKeysEnabled_ != FALSE;
  }
  // The user agent the host set, if it set one.
  const std::wstring* user_agent_override() const {
    return user_agent_set_ ? &user_agent_ : nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE
  get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) override;
  HRESULT STDMETHODCALLTYPE
  put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override;

 private:
#define DUVREL_STANDIN_BOOL_FIELD(Interface, Name, initial) BOOL Name##_ = initial;
  DUVREL_STANDIN_BOOL_SETTINGS(DUVREL_STANDIN_BOOL_FIELD)
#undef DUVREL_STANDIN_BOOL_FIELD
  std::wstring user_agent_ = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) stand-in";
  bool user_agent_set_ = false;
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hidden_pdf_items_ = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
};

class Profile final : public ComObject<Stubbed<ICoreWebView2Profile>> {
 public:
  Profile(std::wstring name, bool in_private, std::wstring path)
      : name_(std::move(name)), in_private_(in_private), path_(std::move(path)) {}
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME color_scheme() const { return color_scheme_; }

  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_ProfilePath(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadFolderPath(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadFolderPath(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE
  get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) override;
  HRESULT STDMETHODCALLTYPE
  put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override;

 private:
  std::wstring name_;
  bool in_private_;
  std::wstring path_;
  std::wstring download_folder_ = L"C:\\users\\standin\\Downloads";
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME color_scheme_ = COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO;
};

struct ResourceFilter {
  std::wstring uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  std::uint32_t source_kinds;
};

class Webview final : public Versioned<ICoreWebView2_22> {
 public:
  Webview(HWND host_window, ComPtr<ICoreWebView2Environment> environment, ComPtr<Profile> profile)
      : host_window_(host_window),
        environment_(std::move(environment)),
        profile_(std::move(profile)) {}

  // --- what the replay uses ---
  // The window the controller was created in.
  HWND host_window() const { return host_window_; }
  bool closed() const { return closed_; }
  void close() { closed_ = true; }
  // Whether a request would reach the WebResourceRequested handlers.
  bool filters_match(std::wstring_view uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                     std::uint32_t source_kind) const;
  size_t raise_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
  size_t raise_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
  size_t raise_frame_created(ICoreWebView2FrameCreatedEventArgs* args);
  size_t raise_new_window(ICoreWebView2NewWindowRequestedEventArgs* args);
  size_t raise_download_starting(ICoreWebView2DownloadStartingEventArgs* args);
  size_t raise_permission(ICoreWebView2PermissionRequestedEventArgs* args);
  size_t raise_window_close_requested();
  // One of the engine's processes failed: ProcessFailed to every handler, with the record's
  // entry {"event": "process_failed", ...}. UI thread; handlers may release this web view.
  size_t raise_process_failed(const ProcessFailure& failure);
  size_t process_failed_handlers() const { return process_failed_.size(); }
  void change_title(std::wstring title);
  // A navigation: NavigationStarting, then (unless cancelled) ContentLoading and
  // NavigationCompleted; one that `fails` ends with an unsuccessful NavigationCompleted instead.
  // Returns whether a handler cancelled it.
  bool navigate_now(const std::wstring& uri, bool user_initiated, bool fails = false);
  // ExecuteScript calls go here as well while a replay step collects them.
  void collect_scripts(std::vector<std::string>* sink) { script_sink_ = sink; }
  // The document-created scripts the host added, in order, and their ids.
  const std::vector<std::wstring>& document_scripts() const { return scripts_; }
  const std::vector<std::wstring>& document_script_ids() const { return script_ids_; }

  // --- what a browser engine uses ---
  const Settings& settings_object() const { return *settings_.Get(); }
  const std::vector<ResourceFilter>& resource_filters() const { return filters_; }
  const Profile& profile_object() const { return *profile_.Get(); }
  // A top navigation begins: NavigationStarting. Returns its id, or 0 when a handler cancelled
  // it (NavigationCompleted has then been raised).
  UINT64 begin_navigation(const std::wstring& uri, bool user_initiated);
  // The navigation's document is committed (ContentLoading), then done (NavigationCompleted).
  void content_loading(UINT64 id, const std::wstring& uri);
  void navigation_completed(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  UINT64 current_navigation() const { return navigation_id_; }
  // Whether the history has entries before and after the current one (CanGoBack/Forward).
  void set_history(bool can_go_back, bool can_go_forward);
  const std::wstring& title() const { return title_; }

  // --- ICoreWebView2 ---
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* h,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* h,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* h,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
      ICoreWebView2DocumentTitleChangedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE
  add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler* h,
                                       EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override;
  // ICoreWebView2_2
  HRESULT STDMETHODCALLTYPE
  add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler* h,
                                  EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  remove_WebResourceResponseReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* h,
                                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;
  // ICoreWebView2_3
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
      LPCWSTR host, LPCWSTR folder, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND kind) override;
  // ICoreWebView2_4
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h,
                                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override;
  // ICoreWebView2_13
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) override;
  // ICoreWebView2_22
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;

 private:
  HWND host_window_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<Profile> profile_;
  ComPtr<Settings> settings_ = make_com<Settings>();
  std::wstring source_ = L"about:blank";
  std::wstring title_;
  bool closed_ = false;
  bool can_go_back_ = false;
  bool can_go_forward_ = false;
  bool replay_started_ = false;
  UINT64 navigation_id_ = 0;
  unsigned next_script_id_ = 1;
  std::vector<std::wstring> script_ids_;
  std::vector<std::wstring> scripts_;
  std::vector<ResourceFilter> filters_;
  std::vector<std::string>* script_sink_ = nullptr;

  EventList<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  EventList<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  EventList<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  EventList<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
  EventList<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  EventList<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  EventList<ICoreWebView2DocumentTitleChangedEventHandler> document_title_changed_;
  EventList<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
  EventList<ICoreWebView2WindowCloseRequestedEventHandler> window_close_requested_;
  EventList<ICoreWebView2DownloadStartingEventHandler> download_starting_;
  EventList<ICoreWebView2FrameCreatedEventHandler> frame_created_;
  EventList<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  OpaqueEventList opaque_;
};

}  // namespace duvrel::standin
