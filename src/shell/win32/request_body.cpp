#include "shell/win32/request_body.h"

#include <algorithm>

namespace duvrel::shell {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The bytes left from the stream's position, when it says.
std::optional<std::uint64_t> remaining(IStream* stream) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::nullopt;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return std::nullopt;
  if (at.QuadPart > stat.cbSize.QuadPart) return 0;
  return stat.cbSize.QuadPart - at.QuadPart;
}

}  // namespace

RequestBody read_request_body(IStream* stream, std::size_t limit) {
  RequestBody body;
  if (stream == nullptr || limit == 0) return body;
  if (const std::optional<std::uint64_t> size = remaining(stream)) {
    if (*size > limit) {
      body.left_unread = static_cast<std::size_t>(*size);
      return body;
    }
    body.bytes.reserve(static_cast<std::size_t>(*size));
  }
  // Read in place; past the limit the body is dropped, whatever the stream said of its size.
  for (;;) {
    const std::size_t at = body.bytes.size();
    const std::size_t want = std::min(kChunk, limit + 1 - at);
    body.bytes.resize(at + want);
    ULONG read = 0;
    const HRESULT hr = stream->Read(body.bytes.data() + at, static_cast<ULONG>(want), &read);
    body.bytes.resize(at + read);
    if (body.bytes.size() > limit) {
      body.bytes = {};
      body.left_unread = limit + 1;
      return body;
    }
    if (FAILED(hr) || hr == S_FALSE || read == 0) break;
  }
  return body;
}

}  // namespace duvrel::shell
