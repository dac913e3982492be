#include "shell/win32/webview2/engine_request.h"

#include <objbase.h>

#include <vector>

#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"

namespace duvrel::shell::webview2 {

std::string take_string(LPWSTR text) {
  const unique_cotaskmem<wchar_t> owner(text);
  return narrow(text);
}

namespace {

std::vector<std::uint8_t> read_stream(IStream* stream) {
  std::vector<std::uint8_t> out;
  if (stream == nullptr) return out;
  std::uint8_t chunk[16384];
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
    out.insert(out.end(), chunk, chunk + read);
    if (FAILED(hr) || hr == S_FALSE || read == 0) break;
  }
  return out;
}

}  // namespace

net::Request read_request(ICoreWebView2WebResourceRequest* source) {
  net::Request request;
  LPWSTR text = nullptr;
  if (SUCCEEDED(source->get_Uri(&text))) request.url = take_string(text);
  text = nullptr;
  if (SUCCEEDED(source->get_Method(&text))) request.method = take_string(text);
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (SUCCEEDED(source->get_Headers(&headers)) && headers &&
      SUCCEEDED(headers->GetIterator(&iterator)) && iterator) {
    BOOL has = FALSE;
    while (SUCCEEDED(iterator->get_HasCurrentHeader(&has)) && has) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
        request.headers.append(take_string(name), take_string(value));
      }
      BOOL next = FALSE;
      if (FAILED(iterator->MoveNext(&next)) || !next) break;
    }
  }
  ComPtr<IStream> content;
  if (SUCCEEDED(source->get_Content(&content))) request.body = read_stream(content.Get());
  return request;
}

std::wstring reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200:
      return L"OK";
    case 204:
      return L"No Content";
    case 400:
      return L"Bad Request";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 500:
      return L"Internal Server Error";
    default:
      return L"";
  }
}

std::wstring header_text(const net::Headers& headers) {
  std::string text;
  for (const auto& [name, value] : headers.fields()) text += name + ": " + value + "\r\n";
  return widen(text);
}

}  // namespace duvrel::shell::webview2
