// A web resource request as the host sees it, the response it builds, and the event arguments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "deferral.h"
#include "headers.h"

namespace duvrel::standin {

// An IStream over a copy of `bytes`, positioned at the start.
ComPtr<IStream> memory_stream(const std::string& bytes);
// What a reader gets from `stream` from its current position to the end.
std::string read_stream(IStream* stream);

// A response as the engine would take it, read through its interface only: status, reason,
// headers, and the body ("body" as text when it is UTF-8, always "body_base64").
Json describe_response(ICoreWebView2WebResourceResponse* response);

class WebResourceRequest final : public ComObject<Stubbed<ICoreWebView2WebResourceRequest>> {
 public:
  WebResourceRequest(std::wstring uri, std::wstring method, HeaderList headers, std::string body);

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

 private:
  std::wstring uri_;
  std::wstring method_;
  ComPtr<IStream> content_;
  ComPtr<RequestHeaders> headers_;
};

class WebResourceResponse final : public ComObject<Stubbed<ICoreWebView2WebResourceResponse>> {
 public:
  WebResourceResponse(IStream* content, int status, std::wstring reason, HeaderList headers);

  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override;

 private:
  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  ComPtr<ResponseHeaders> headers_;
};

// Calls of one request's event arguments that fail, as a real runtime's may.
struct RequestFaults {
  bool get_request = false;
  bool get_deferral = false;
  int put_response = 0;  // how many put_Response calls fail before one succeeds
};

class WebResourceRequestedArgs final
    : public ComObject<Stubbed<ICoreWebView2WebResourceRequestedEventArgs2>> {
 public:
  WebResourceRequestedArgs(ComPtr<WebResourceRequest> request,
                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                           COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind);

  const std::shared_ptr<DeferralState>& deferral() const { return deferral_; }
  void set_faults(RequestFaults faults) { faults_ = faults; }
  // The response the host put, or null.
  ICoreWebView2WebResourceResponse* response() const { return response_.Get(); }

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;
  HRESULT STDMETHODCALLTYPE
  get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* kind) override;

 private:
  ComPtr<WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind_;
  std::shared_ptr<DeferralState> deferral_ = std::make_shared<DeferralState>();
  RequestFaults faults_;
};

}  // namespace duvrel::standin
