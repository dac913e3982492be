#include "web_resource.h"

#include <shlwapi.h>

#include <cstdint>
#include <span>

#include "devtools/base64.h"
#include "net/percent_encoding.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::standin {

ComPtr<IStream> memory_stream(const std::string& bytes) {
  return adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<UINT>(bytes.size())));
}

std::string read_stream(IStream* stream) {
  std::string out;
  if (stream == nullptr) return out;
  char buffer[4096];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buffer, sizeof buffer, &got);
    out.append(buffer, got);
    if (FAILED(hr) || hr == S_FALSE || got == 0) break;
  }
  return out;
}

Json describe_response(ICoreWebView2WebResourceResponse* response) {
  if (response == nullptr) return nullptr;
  QuietRecord quiet;
  Json out = Json::object();
  int status = 0;
  out["status"] = SUCCEEDED(response->get_StatusCode(&status)) ? Json(status) : Json(nullptr);
  shell::unique_cotaskmem<wchar_t> reason;
  out["reason"] = SUCCEEDED(response->get_ReasonPhrase(reason.put()))
                      ? json_string_or_null(reason.get())
                      : Json(nullptr);

  Json headers = Json::array();
  ComPtr<ICoreWebView2HttpResponseHeaders> header_list;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
  if (SUCCEEDED(response->get_Headers(&header_list)) && header_list &&
      SUCCEEDED(header_list->GetIterator(&it)) && it) {
    BOOL has = FALSE;
    while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
      shell::unique_cotaskmem<wchar_t> name;
      shell::unique_cotaskmem<wchar_t> value;
      if (SUCCEEDED(it->GetCurrentHeader(name.put(), value.put())))
        headers.push_back({narrow(name.get()), narrow(value.get())});
      BOOL next = FALSE;
      if (FAILED(it->MoveNext(&next))) break;
    }
  }
  out["headers"] = std::move(headers);

  ComPtr<IStream> content;
  std::string body;
  if (SUCCEEDED(response->get_Content(&content)) && content) body = read_stream(content.Get());
  out["has_content"] = content != nullptr;
  out["body"] = net::is_valid_utf8(body) ? Json(body) : Json(nullptr);
  out["body_base64"] = devtools::base64_encode(
      std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  return out;
}

// --- request ------------------------------------------------------------------------------------

WebResourceRequest::WebResourceRequest(std::wstring uri, std::wstring method, HeaderList headers,
                                       std::string body)
    : uri_(std::move(uri)),
      method_(std::move(method)),
      content_(body.empty() ? nullptr : memory_stream(body)),
      headers_(make_com<RequestHeaders>(std::move(headers))) {}

HRESULT WebResourceRequest::get_Uri(LPWSTR* uri) {
  record_call("ICoreWebView2WebResourceRequest.get_Uri");
  return out_string(uri, uri_);
}

HRESULT WebResourceRequest::put_Uri(LPCWSTR uri) {
  record_call("ICoreWebView2WebResourceRequest.put_Uri", {{"uri", narrow(uri)}});
  if (uri == nullptr) return E_INVALIDARG;
  uri_ = uri;
  return S_OK;
}

HRESULT WebResourceRequest::get_Method(LPWSTR* method) {
  record_call("ICoreWebView2WebResourceRequest.get_Method");
  return out_string(method, method_);
}

HRESULT WebResourceRequest::put_Method(LPCWSTR method) {
  record_call("ICoreWebView2WebResourceRequest.put_Method", {{"method", narrow(method)}});
  if (method == nullptr) return E_INVALIDARG;
  method_ = method;
  return S_OK;
}

HRESULT WebResourceRequest::get_Content(IStream** content) {
  record_call("ICoreWebView2WebResourceRequest.get_Content");
  if (content == nullptr) return E_POINTER;
  *content = content_.Get();
  if (*content != nullptr) (*content)->AddRef();
  return S_OK;
}

HRESULT WebResourceRequest::put_Content(IStream* content) {
  record_call("ICoreWebView2WebResourceRequest.put_Content");
  content_ = content;
  return S_OK;
}

HRESULT WebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  record_call("ICoreWebView2WebResourceRequest.get_Headers");
  if (headers == nullptr) return E_POINTER;
  return headers_.CopyTo(headers);
}

// --- response -----------------------------------------------------------------------------------

WebResourceResponse::WebResourceResponse(IStream* content, int status, std::wstring reason,
                                         HeaderList headers)
    : content_(content),
      status_(status),
      reason_(std::move(reason)),
      headers_(make_com<ResponseHeaders>(std::move(headers))) {}

HRESULT WebResourceResponse::get_Content(IStream** content) {
  if (content == nullptr) return E_POINTER;
  *content = content_.Get();
  if (*content != nullptr) (*content)->AddRef();
  return S_OK;
}

HRESULT WebResourceResponse::put_Content(IStream* content) {
  record_call("ICoreWebView2WebResourceResponse.put_Content");
  content_ = content;
  return S_OK;
}

HRESULT WebResourceResponse::get_Headers(ICoreWebView2HttpResponseHeaders** headers) {
  record_call("ICoreWebView2WebResourceResponse.get_Headers");
  if (headers == nullptr) return E_POINTER;
  return headers_.CopyTo(headers);
}

HRESULT WebResourceResponse::get_StatusCode(int* status) {
  if (status == nullptr) return E_POINTER;
  *status = status_;
  return S_OK;
}

HRESULT WebResourceResponse::put_StatusCode(int status) {
  record_call("ICoreWebView2WebResourceResponse.put_StatusCode", {{"status", status}});
  status_ = status;
  return S_OK;
}

HRESULT WebResourceResponse::get_ReasonPhrase(LPWSTR* reason) {
  return out_string(reason, reason_);
}

HRESULT WebResourceResponse::put_ReasonPhrase(LPCWSTR reason) {
  record_call("ICoreWebView2WebResourceResponse.put_ReasonPhrase", {{"reason", narrow(reason)}});
  reason_ = reason == nullptr ? L"" : reason;
  return S_OK;
}

// --- event arguments ----------------------------------------------------------------------------

WebResourceRequestedArgs::WebResourceRequestedArgs(
    ComPtr<WebResourceRequest> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind)
    : request_(std::move(request)), context_(context), source_kind_(source_kind) {
  deferral_->event = "WebResourceRequested";
}

HRESULT WebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  record_call("ICoreWebView2WebResourceRequestedEventArgs.get_Request");
  if (request == nullptr) return E_POINTER;
  if (faults_.get_request) return E_FAIL;
  return request_.CopyTo(request);
}

HRESULT WebResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  record_call("ICoreWebView2WebResourceRequestedEventArgs.get_Response");
  if (response == nullptr) return E_POINTER;
  *response = response_.Get();
  if (*response != nullptr) (*response)->AddRef();
  return S_OK;
}

HRESULT WebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  record_call("ICoreWebView2WebResourceRequestedEventArgs.put_Response",
              {{"response_is_null", response == nullptr}});
  if (faults_.put_response > 0) {
    --faults_.put_response;
    return E_FAIL;
  }
  response_ = response;
  return S_OK;
}

HRESULT WebResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  if (faults_.get_deferral) {
    record_call("ICoreWebView2WebResourceRequestedEventArgs.GetDeferral", {{"failed", true}});
    return E_FAIL;
  }
  return take_deferral(deferral_, deferral);
}

HRESULT WebResourceRequestedArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
  if (context == nullptr) return E_POINTER;
  *context = context_;
  return S_OK;
}

HRESULT WebResourceRequestedArgs::get_RequestedSourceKind(
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* kind) {
  if (kind == nullptr) return E_POINTER;
  *kind = source_kind_;
  return S_OK;
}

}  // namespace duvrel::standin
