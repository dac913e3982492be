// A request body read no further than the bridge takes: whole up to the limit, not at all past
// it (whether or not the stream tells its size), nothing for a limit of 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/win32/request_body.h"
#include "shell/win32/system_library.h"

namespace duvrel::shell {
namespace {

// A stream that hides its size, as a network body may, and counts what is read of it.
class SizelessStream final : public IStream {
 public:
  // Lives on the test's stack: references are not counted.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) ||
        IsEqualIID(iid, IID_IStream)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  explicit SizelessStream(std::size_t size) : size_(size) {}
  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG want, ULONG* read) override {
    const ULONG n = static_cast<ULONG>(std::min<std::size_t>(want, size_ - at_));
    std::memset(out, 'b', n);
    at_ += n;
    read_ += n;
    if (read != nullptr) *read = n;
    return n < want ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
  std::size_t read_so_far() const { return read_; }

 private:
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t read_ = 0;
};

TEST(RequestBody, ReadUpToTheLimitAndNoFurther) {
  const CreateMemStreamFn make_stream = create_mem_stream_function();
  ASSERT_NE(make_stream, nullptr);
  const std::string text(200'000, 'a');
  for (const std::size_t limit : {std::size_t{200'000}, std::size_t{199'999}, std::size_t{0}}) {
    SCOPED_TRACE(limit);
    IStream* stream =
        make_stream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
    ASSERT_NE(stream, nullptr);
    const RequestBody body = read_request_body(stream, limit);
    stream->Release();
    if (limit == 0) {
      EXPECT_TRUE(body.bytes.empty());
      EXPECT_FALSE(body.left_unread.has_value());
    } else if (limit >= text.size()) {
      EXPECT_EQ(std::string(body.bytes.begin(), body.bytes.end()), text);
      EXPECT_FALSE(body.left_unread.has_value());
    } else {
      EXPECT_TRUE(body.bytes.empty());
      EXPECT_EQ(body.left_unread, std::optional<std::size_t>(text.size()));
    }
  }
  EXPECT_TRUE(read_request_body(nullptr, 10).bytes.empty());

  // Without a size: read until one byte past the limit, then dropped.
  SizelessStream sizeless(1'000'000);
  const RequestBody over = read_request_body(&sizeless, 300'000);
  EXPECT_TRUE(over.bytes.empty());
  EXPECT_EQ(over.left_unread, std::optional<std::size_t>(300'001));
  EXPECT_EQ(sizeless.read_so_far(), 300'001u);
  SizelessStream within(70'000);
  EXPECT_EQ(read_request_body(&within, 300'000).bytes.size(), 70'000u);
}

}  // namespace
}  // namespace duvrel::shell
