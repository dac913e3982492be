// Microsoft's WebView2.h, with what mingw-w64 needs around it. Everything WebView2 in the program
// and its test runtimes comes through this header.
#pragma once

// First: the SDK header checks rpcndr.h's version, which mingw's rpcndr.h settles only when
// windows.h has been included before it.
#include <windows.h>

#include <WebView2.h>
// Generated from WebView2.h at configure time: __uuidof for every interface (mingw's MIDL_INTERFACE
// gives plain structs) and each interface's parent.
#include <webview2_glue.h>

namespace duvrel::shell::webview2 {

// The interface I derives from (IUnknown for the first version of each family).
template <class I>
using ParentOf = typename duvrel::webview2_sdk::Parent<I>::type;

}  // namespace duvrel::shell::webview2
