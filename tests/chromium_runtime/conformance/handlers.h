// COM handlers from lambdas for the conformance host, which uses nothing of the program's.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

namespace conformance {

template <class I, class F, class Member>
class Handler;

// One Invoke override with the interface's own parameters.
template <class I, class F, class C, class... A>
class Handler<I, F, HRESULT (STDMETHODCALLTYPE C::*)(A...)> final : public I {
 public:
  explicit Handler(F f) : f_(std::move(f)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(I)) || IsEqualIID(iid, __uuidof(IUnknown))) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_(args...); }

 private:
  F f_;
  std::atomic<ULONG> refs_{0};
};

// The handler as a raw pointer whose only reference the callee takes.
template <class I, class F>
I* handler(F f) {
  return new Handler<I, F, decltype(&I::Invoke)>(std::move(f));
}

}  // namespace conformance
