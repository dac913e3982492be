#include "shell/win32/webview2/engine_request.h"

#include <objbase.h>

#include <vector>

#include "shell/win32/request_body.h"
#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"

namespace duvrel::shell::webview2 {

std::string take_string(LPWSTR text) {
  const unique_cotaskmem<wchar_t> owner(text);
  return narrow(text);
}

net::Request read_request(ICoreWebView2WebResourceRequest* source, const EngineBridge& bridge) {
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
  // Nothing is read of a body the bridge will not read (the local origin's), and no more than
  // it takes of one it will.
  const std::size_t limit = bridge.body_limit(request.url);
  ComPtr<IStream> content;
  if (limit != 0 && SUCCEEDED(source->get_Content(&content))) {
    RequestBody body = read_request_body(content.Get(), limit);
    request.body = std::move(body.bytes);
    request.body_left_unread = body.left_unread;
  }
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
