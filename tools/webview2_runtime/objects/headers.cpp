#include "headers.h"

#include "net/ascii.h"

namespace duvrel::standin {
namespace {

// Header names compare without ASCII case, as HTTP's do.
bool same_name(const std::wstring& a, LPCWSTR b) {
  return b != nullptr && net::ascii_iequals(narrow(a), narrow(b));
}

HeaderList matching(const HeaderList& headers, LPCWSTR name) {
  HeaderList out;
  for (const auto& header : headers) {
    if (same_name(header.first, name)) out.push_back(header);
  }
  return out;
}

HRESULT first_value(const HeaderList& headers, LPCWSTR name, LPWSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  for (const auto& header : headers) {
    if (same_name(header.first, name)) return out_string(value, header.second);
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT iterator_over(HeaderList headers, ICoreWebView2HttpHeadersCollectionIterator** value) {
  if (value == nullptr) return E_POINTER;
  *value = make_com<HeaderIterator>(std::move(headers)).Detach();
  return S_OK;
}

std::wstring trimmed(std::wstring_view text) {
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
  return std::wstring(text);
}

}  // namespace

HeaderList parse_header_lines(std::wstring_view text) {
  HeaderList out;
  while (!text.empty()) {
    size_t end = text.find(L"\r\n");
    std::wstring_view line = text.substr(0, end);
    text = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end + 2);
    const size_t colon = line.find(L':');
    if (line.empty() || colon == std::wstring_view::npos) continue;
    out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  }
  return out;
}

Json headers_json(const HeaderList& headers) {
  Json out = Json::array();
  for (const auto& [name, value] : headers) out.push_back({narrow(name), narrow(value)});
  return out;
}

HRESULT HeaderIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  if (at_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
  if (HRESULT hr = out_string(name, headers_[at_].first); FAILED(hr)) return hr;
  return out_string(value, headers_[at_].second);
}

HRESULT HeaderIterator::get_HasCurrentHeader(BOOL* has_current) {
  if (has_current == nullptr) return E_POINTER;
  *has_current = at_ < headers_.size();
  return S_OK;
}

HRESULT HeaderIterator::MoveNext(BOOL* has_next) {
  if (has_next == nullptr) return E_POINTER;
  if (at_ < headers_.size()) ++at_;
  *has_next = at_ < headers_.size();
  return S_OK;
}

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  record_call("ICoreWebView2HttpRequestHeaders.GetHeader", {{"name", narrow(name)}});
  return first_value(headers_, name, value);
}

HRESULT RequestHeaders::GetHeaders(LPCWSTR name,
                                   ICoreWebView2HttpHeadersCollectionIterator** value) {
  record_call("ICoreWebView2HttpRequestHeaders.GetHeaders", {{"name", narrow(name)}});
  return iterator_over(matching(headers_, name), value);
}

HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = !matching(headers_, name).empty();
  return S_OK;
}

HRESULT RequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
  record_call("ICoreWebView2HttpRequestHeaders.SetHeader",
              {{"name", narrow(name)}, {"value", narrow(value)}});
  if (name == nullptr || value == nullptr) return E_INVALIDARG;
  RemoveHeader(name);
  headers_.emplace_back(name, value);
  return S_OK;
}

HRESULT RequestHeaders::RemoveHeader(LPCWSTR name) {
  std::erase_if(headers_, [name](const auto& header) { return same_name(header.first, name); });
  return S_OK;
}

HRESULT RequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
  record_call("ICoreWebView2HttpRequestHeaders.GetIterator");
  return iterator_over(headers_, value);
}

HRESULT ResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) {
  record_call("ICoreWebView2HttpResponseHeaders.AppendHeader",
              {{"name", narrow(name)}, {"value", narrow(value)}});
  if (name == nullptr || value == nullptr) return E_INVALIDARG;
  headers_.emplace_back(name, value);
  return S_OK;
}

HRESULT ResponseHeaders::Contains(LPCWSTR name, BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = !matching(headers_, name).empty();
  return S_OK;
}

HRESULT ResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  return first_value(headers_, name, value);
}

HRESULT ResponseHeaders::GetHeaders(LPCWSTR name,
                                    ICoreWebView2HttpHeadersCollectionIterator** value) {
  return iterator_over(matching(headers_, name), value);
}

HRESULT ResponseHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
  return iterator_over(headers_, value);
}

}  // namespace duvrel::standin
