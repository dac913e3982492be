// Every slot of every declared interface answers E_NOTIMPL (and says so in the record) unless a
// stand-in class overrides it: Stubbed<I> is I with a stub in each of its slots, parents included.
#pragma once

#include "shell/win32/webview2/webview2_abi.h"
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

#define DUVREL_STANDIN_STUBS_FOR(Name)                                       \
  template <class Base>                                                      \
  struct OwnStubs<Name, Base> : OwnStubs<typename Name::Parent, Base> {      \
    static constexpr const char* kStubInterface = #Name;                     \
    DUVREL_WV2_METHODS_##Name(DUVREL_STANDIN_STUB)                           \
  };
DUVREL_WV2_INTERFACES(DUVREL_STANDIN_STUBS_FOR)
#undef DUVREL_STANDIN_STUBS_FOR
#undef DUVREL_STANDIN_STUB

template <class I>
using Stubbed = OwnStubs<I, I>;

}  // namespace duvrel::standin
