// Arguments of the page events the replay raises.
#pragma once

#include <memory>
#include <string>

#include "deferral.h"
#include "headers.h"

namespace duvrel::standin {

class WebMessageArgs final : public ComObject<Stubbed<ICoreWebView2WebMessageReceivedEventArgs>> {
 public:
  // `json` is the message as JSON; a string message also has its text.
  WebMessageArgs(std::wstring source, std::wstring json, std::optional<std::wstring> text)
      : source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

 private:
  std::wstring source_;
  std::wstring json_;
  std::optional<std::wstring> text_;
};

class NewWindowArgs final : public ComObject<Stubbed<ICoreWebView2NewWindowRequestedEventArgs>> {
 public:
  NewWindowArgs(std::wstring uri, bool user_initiated)
      : uri_(std::move(uri)), user_initiated_(user_initiated) {
    deferral_->event = "NewWindowRequested";
  }
  const std::shared_ptr<DeferralState>& deferral() const { return deferral_; }
  Json outcome() const;

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

 private:
  std::wstring uri_;
  bool user_initiated_;
  BOOL handled_ = FALSE;
  ComPtr<ICoreWebView2> new_window_;
  std::shared_ptr<DeferralState> deferral_ = std::make_shared<DeferralState>();
};

class NavigationStartingArgs final
    : public ComObject<Stubbed<ICoreWebView2NavigationStartingEventArgs>> {
 public:
  NavigationStartingArgs(std::wstring uri, bool user_initiated, UINT64 id)
      : uri_(std::move(uri)), user_initiated_(user_initiated), id_(id) {}
  bool cancelled() const { return cancel_ != FALSE; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

 private:
  std::wstring uri_;
  bool user_initiated_;
  UINT64 id_;
  BOOL cancel_ = FALSE;
  ComPtr<RequestHeaders> headers_ = make_com<RequestHeaders>(HeaderList{});
};

class ContentLoadingArgs final : public ComObject<Stubbed<ICoreWebView2ContentLoadingEventArgs>> {
 public:
  explicit ContentLoadingArgs(UINT64 id) : id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

 private:
  UINT64 id_;
};

class NavigationCompletedArgs final
    : public ComObject<Stubbed<ICoreWebView2NavigationCompletedEventArgs>> {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  UINT64 id_;
};

class DownloadOperation final : public ComObject<Stubbed<ICoreWebView2DownloadOperation>> {
 public:
  explicit DownloadOperation(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;

 private:
  std::wstring uri_;
};

class DownloadStartingArgs final
    : public ComObject<Stubbed<ICoreWebView2DownloadStartingEventArgs>> {
 public:
  DownloadStartingArgs(std::wstring uri, std::wstring result_file_path)
      : operation_(make_com<DownloadOperation>(std::move(uri))),
        result_file_path_(std::move(result_file_path)) {
    deferral_->event = "DownloadStarting";
  }
  const std::shared_ptr<DeferralState>& deferral() const { return deferral_; }
  Json outcome() const;

  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** op) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override;
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

 private:
  ComPtr<DownloadOperation> operation_;
  std::wstring result_file_path_;
  BOOL cancel_ = FALSE;
  BOOL handled_ = FALSE;
  std::shared_ptr<DeferralState> deferral_ = std::make_shared<DeferralState>();
};

class PermissionArgs final : public ComObject<Stubbed<ICoreWebView2PermissionRequestedEventArgs>> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind, bool user_initiated)
      : uri_(std::move(uri)), kind_(kind), user_initiated_(user_initiated) {
    deferral_->event = "PermissionRequested";
  }
  const std::shared_ptr<DeferralState>& deferral() const { return deferral_; }
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool user_initiated_;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  std::shared_ptr<DeferralState> deferral_ = std::make_shared<DeferralState>();
};

}  // namespace duvrel::standin
