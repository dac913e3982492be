// Every slot of every WebView2 interface answers E_NOTIMPL (and says so in the record) unless a
// stand-in class overrides it: Stubbed<I> is I with a stub in each of its slots, parents included.
#pragma once

#include <webview2_method_lists.h>

#include "shell/win32/webview2/webview2_sdk.h"
#include "standin.h"

namespace duvrel::standin {

// OwnStubs<I, Base>: stubs for the methods of I and of all its ancestors, on top of Base (the
// most derived interface), so the final class derives from one chain of single inheritance.
template <class I, class Base>
struct OwnStubs;

template <class Base>
struct OwnStubs<IUnknown, Base> : Base {};

#define DUVREL_STANDIN_STUB(name, params) \
  HRESULT STDMETHODCALLTYPE name params override { return not_implemented(kStubInterface, #name); }

#define DUVREL_STANDIN_STUBS_FOR(Name)                                            \
  template <class Base>                                                           \
  struct OwnStubs<Name, Base> : OwnStubs<shell::webview2::ParentOf<Name>, Base> { \
    using Interface = Name;                                                       \
    static constexpr const char* kStubInterface = #Name;                          \
    DUVREL_WV2_METHODS_##Name(DUVREL_STANDIN_STUB)                                \
  };
DUVREL_WV2_INTERFACES(DUVREL_STANDIN_STUBS_FOR)
#undef DUVREL_STANDIN_STUBS_FOR
#undef DUVREL_STANDIN_STUB

template <class I>
using Stubbed = OwnStubs<I, I>;

}  // namespace duvrel::standin

namespace duvrel::standin {

// The first version of I's family: ICoreWebView2 for ICoreWebView2_22.
template <class I, class P = shell::webview2::ParentOf<I>>
struct FirstVersion {
  using type = typename FirstVersion<P>::type;
};
template <class I>
struct FirstVersion<I, IUnknown> {
  using type = I;
};

// A stand-in object implementing a family up to version I. With DUVREL_STANDIN_FIRST_VERSIONS
// set it answers only the family's first version, as an old runtime would, so tests can see the
// host skip what a runtime lacks.
template <class I>
class Versioned : public ComObject<Stubbed<I>> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out != nullptr && config().first_versions_only &&
        !IsEqualIID(iid, __uuidof(typename FirstVersion<I>::type)) &&
        shell::webview2::detail::interface_chain_has<I>(iid)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject<Stubbed<I>>::QueryInterface(iid, out);
  }
};

}  // namespace duvrel::standin
