// Small COM objects of our own: reference counting, QueryInterface over the implemented interfaces
// and their parents, and handler objects made from a callable. Used by the host for its handlers
// and by the test stand-in runtime for everything it implements.
#pragma once

#include <windows.h>

#include <wrl/client.h>

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/fatal.h"
#include "shell/win32/webview2/webview2_sdk.h"

namespace duvrel::shell::webview2 {

using Microsoft::WRL::ComPtr;

namespace detail {

// Whether `iid` names T's interface or one of its ancestors (IUnknown is answered separately).
template <class T>
bool interface_chain_has(REFIID iid) {
  if constexpr (std::is_same_v<T, IUnknown>) {
    return false;
  } else {
    return IsEqualIID(iid, __uuidof(T)) || interface_chain_has<ParentOf<T>>(iid);
  }
}

// The WebView2 interface a base class implements: the class itself, or the `Interface` a class
// derived from an interface names.
template <class T, class = void>
struct ImplementedInterface {
  using type = T;
};
template <class T>
struct ImplementedInterface<T, std::void_t<typename T::Interface>> {
  using type = typename T::Interface;
};

}  // namespace detail

// Base of every COM class of ours. `Bases` are WebView2 interfaces, or classes derived from one
// that name it as `Interface`. Objects start with one reference, owned by make_com's
// ComPtr, and delete themselves when the last reference goes.
template <class... Bases>
class ComObject : public Bases... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = identity();
    } else {
      // The first base whose chain holds the IID answers; a pointer to the most derived
      // interface of a chain is a valid pointer to each of its ancestors.
      (void)((detail::interface_chain_has<typename detail::ImplementedInterface<Bases>::type>(
                  iid) &&
              (*out = static_cast<void*>(static_cast<Bases*>(this)), true)) ||
             ...);
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Virtual only in our classes: its slots come after every interface slot.
  virtual ~ComObject() = default;

 private:
  using First = std::tuple_element_t<0, std::tuple<Bases...>>;
  // COM identity: always the same IUnknown pointer for one object.
  IUnknown* identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

  std::atomic<ULONG> refs_{1};
};

// Takes over a reference the caller already owns (a new object, an out-parameter). mingw's
// ComPtr::Attach adds a reference of its own, which would leak this one, so it is not used.
template <class T>
ComPtr<T> adopt(T* owned) {
  ComPtr<T> pointer;
  *pointer.GetAddressOf() = owned;
  return pointer;
}

// Creates a COM object of class T and hands over its first reference.
template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
  return adopt(new T(std::forward<Args>(args)...));
}

namespace detail {

template <class Method>
struct InvokeParameters;
template <class Interface, class... Args>
struct InvokeParameters<HRESULT (Interface::*)(Args...)> {
  using type = std::tuple<Args...>;
};

template <class Interface, class Fn,
          class Params = typename InvokeParameters<decltype(&Interface::Invoke)>::type>
class Handler;

template <class Interface, class Fn, class... Args>
class Handler<Interface, Fn, std::tuple<Args...>> final : public ComObject<Interface> {
 public:
  explicit Handler(Fn fn) : fn_(std::move(fn)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // Nothing may unwind into the caller's frames: they are not ours.
    try {
      return fn_(args...);
    } catch (...) {
      fatal("exception escaped a WebView2 handler");
    }
  }

 private:
  Fn fn_;
};

}  // namespace detail

// A handler object (any WebView2 interface whose one method is Invoke) that calls `fn` with
// Invoke's parameters and returns its HRESULT:
//   auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
//       [](HRESULT error, LPCWSTR result) { ...; return S_OK; });
template <class Interface, class Fn>
ComPtr<Interface> make_handler(Fn&& fn) {
  return make_com<detail::Handler<Interface, std::decay_t<Fn>>>(std::forward<Fn>(fn));
}

}  // namespace duvrel::shell::webview2
