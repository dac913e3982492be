#include "event_args.h"

namespace duvrel::standin {
namespace {

HRESULT out_bool(BOOL* out, bool value) {
  if (out == nullptr) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

template <class T>
HRESULT out_value(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// --- web message --------------------------------------------------------------------------------

HRESULT WebMessageArgs::get_Source(LPWSTR* value) {
  record_call("ICoreWebView2WebMessageReceivedEventArgs.get_Source");
  return out_string(value, source_);
}

HRESULT WebMessageArgs::get_WebMessageAsJson(LPWSTR* value) {
  record_call("ICoreWebView2WebMessageReceivedEventArgs.get_WebMessageAsJson");
  return out_string(value, json_);
}

HRESULT WebMessageArgs::TryGetWebMessageAsString(LPWSTR* value) {
  record_call("ICoreWebView2WebMessageReceivedEventArgs.TryGetWebMessageAsString");
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  if (!text_) return E_INVALIDARG;  // not a string message
  return out_string(value, *text_);
}

// --- new window ---------------------------------------------------------------------------------

Json NewWindowArgs::outcome() const {
  return {{"handled", handled_ != FALSE}, {"new_window_set", new_window_ != nullptr}};
}

HRESULT NewWindowArgs::get_Uri(LPWSTR* uri) {
  record_call("ICoreWebView2NewWindowRequestedEventArgs.get_Uri");
  return out_string(uri, uri_);
}

HRESULT NewWindowArgs::put_NewWindow(ICoreWebView2* window) {
  record_call("ICoreWebView2NewWindowRequestedEventArgs.put_NewWindow",
              {{"is_null", window == nullptr}});
  new_window_ = window;
  return S_OK;
}

HRESULT NewWindowArgs::get_NewWindow(ICoreWebView2** window) {
  if (window == nullptr) return E_POINTER;
  *window = new_window_.Get();
  if (*window != nullptr) (*window)->AddRef();
  return S_OK;
}

HRESULT NewWindowArgs::put_Handled(BOOL handled) {
  record_call("ICoreWebView2NewWindowRequestedEventArgs.put_Handled",
              {{"handled", handled != FALSE}});
  handled_ = handled;
  return S_OK;
}

HRESULT NewWindowArgs::get_Handled(BOOL* handled) { return out_value(handled, handled_); }
HRESULT NewWindowArgs::get_IsUserInitiated(BOOL* value) { return out_bool(value, user_initiated_); }
HRESULT NewWindowArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return take_deferral(deferral_, deferral);
}

// --- navigation ---------------------------------------------------------------------------------

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) {
  record_call("ICoreWebView2NavigationStartingEventArgs.get_Uri");
  return out_string(uri, uri_);
}
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) {
  return out_bool(value, user_initiated_);
}
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) { return out_bool(value, false); }
HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) {
  if (headers == nullptr) return E_POINTER;
  return headers_.CopyTo(headers);
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* cancel) { return out_value(cancel, cancel_); }
HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
  record_call("ICoreWebView2NavigationStartingEventArgs.put_Cancel", {{"cancel", cancel != FALSE}});
  cancel_ = cancel;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* id) { return out_value(id, id_); }

HRESULT ContentLoadingArgs::get_IsErrorPage(BOOL* value) { return out_bool(value, false); }
HRESULT ContentLoadingArgs::get_NavigationId(UINT64* id) { return out_value(id, id_); }

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) { return out_bool(value, success_); }
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
  return out_value(status, status_);
}
HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* id) { return out_value(id, id_); }

// --- download -----------------------------------------------------------------------------------

HRESULT DownloadOperation::get_Uri(LPWSTR* uri) {
  record_call("ICoreWebView2DownloadOperation.get_Uri");
  return out_string(uri, uri_);
}

Json DownloadStartingArgs::outcome() const {
  return {{"cancel", cancel_ != FALSE},
          {"handled", handled_ != FALSE},
          {"result_file_path", narrow(result_file_path_)}};
}

HRESULT DownloadStartingArgs::get_DownloadOperation(ICoreWebView2DownloadOperation** op) {
  record_call("ICoreWebView2DownloadStartingEventArgs.get_DownloadOperation");
  if (op == nullptr) return E_POINTER;
  return operation_.CopyTo(op);
}
HRESULT DownloadStartingArgs::get_Cancel(BOOL* cancel) { return out_value(cancel, cancel_); }
HRESULT DownloadStartingArgs::put_Cancel(BOOL cancel) {
  record_call("ICoreWebView2DownloadStartingEventArgs.put_Cancel", {{"cancel", cancel != FALSE}});
  cancel_ = cancel;
  return S_OK;
}
HRESULT DownloadStartingArgs::get_ResultFilePath(LPWSTR* path) {
  record_call("ICoreWebView2DownloadStartingEventArgs.get_ResultFilePath");
  return out_string(path, result_file_path_);
}
HRESULT DownloadStartingArgs::put_ResultFilePath(LPCWSTR path) {
  record_call("ICoreWebView2DownloadStartingEventArgs.put_ResultFilePath",
              {{"path", narrow(path)}});
  if (path == nullptr) return E_INVALIDARG;
  result_file_path_ = path;
  return S_OK;
}
HRESULT DownloadStartingArgs::get_Handled(BOOL* handled) { return out_value(handled, handled_); }
HRESULT DownloadStartingArgs::put_Handled(BOOL handled) {
  record_call("ICoreWebView2DownloadStartingEventArgs.put_Handled",
              {{"handled", handled != FALSE}});
  handled_ = handled;
  return S_OK;
}
HRESULT DownloadStartingArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return take_deferral(deferral_, deferral);
}

// --- permission ---------------------------------------------------------------------------------

HRESULT PermissionArgs::get_Uri(LPWSTR* uri) { return out_string(uri, uri_); }
HRESULT PermissionArgs::get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) {
  record_call("ICoreWebView2PermissionRequestedEventArgs.get_PermissionKind");
  return out_value(kind, kind_);
}
HRESULT PermissionArgs::get_IsUserInitiated(BOOL* value) {
  return out_bool(value, user_initiated_);
}
HRESULT PermissionArgs::get_State(COREWEBVIEW2_PERMISSION_STATE* state) {
  return out_value(state, state_);
}
HRESULT PermissionArgs::put_State(COREWEBVIEW2_PERMISSION_STATE state) {
  record_call("ICoreWebView2PermissionRequestedEventArgs.put_State",
              {{"state", static_cast<int>(state)}});
  state_ = state;
  return S_OK;
}
HRESULT PermissionArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return take_deferral(deferral_, deferral);
}

}  // namespace duvrel::standin
