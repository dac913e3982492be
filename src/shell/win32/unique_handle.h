// Single ownership of Win32 handles: each alias names the one call that releases its handle, so
// no code path releases anything by hand.
#pragma once

#include <combaseapi.h>
#include <windows.h>

#include <utility>

namespace duvrel::shell {

template <class T, class Deleter, T kNull = T{}>
class unique_handle {
 public:
  unique_handle() noexcept = default;
  explicit unique_handle(T handle) noexcept : handle_(handle) {}
  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~unique_handle() { reset(); }

  T get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != kNull; }

  // Gives the handle up without releasing it.
  T release() noexcept { return std::exchange(handle_, kNull); }

  // The old handle is cleared before its release runs, so a release that calls back into the
  // owner (DestroyWindow sends WM_NCDESTROY) sees the owner empty.
  void reset(T handle = kNull) noexcept {
    T old = std::exchange(handle_, handle);
    if (old != kNull) Deleter{}(old);
  }

  // For a call that hands a handle out through a pointer: releases the one held, then lets the
  // call write the new one straight into the owner.
  T* put() noexcept {
    reset();
    return &handle_;
  }

 private:
  T handle_ = kNull;
};

struct WindowDeleter {
  void operator()(HWND h) const noexcept { DestroyWindow(h); }
};
struct IconDeleter {
  void operator()(HICON h) const noexcept { DestroyIcon(h); }
};
struct GdiObjectDeleter {
  void operator()(HGDIOBJ h) const noexcept { DeleteObject(h); }
};
struct MemoryDcDeleter {
  void operator()(HDC h) const noexcept { DeleteDC(h); }
};
struct RegistryKeyDeleter {
  void operator()(HKEY h) const noexcept { RegCloseKey(h); }
};
struct ModuleDeleter {
  void operator()(HMODULE h) const noexcept { FreeLibrary(h); }
};
struct KernelHandleDeleter {
  void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
struct LocalMemoryDeleter {
  void operator()(HLOCAL h) const noexcept { LocalFree(h); }
};
struct CoTaskMemoryDeleter {
  void operator()(void* p) const noexcept { CoTaskMemFree(p); }
};

using unique_hwnd = unique_handle<HWND, WindowDeleter>;
using unique_hicon = unique_handle<HICON, IconDeleter>;
using unique_hbitmap = unique_handle<HBITMAP, GdiObjectDeleter>;
using unique_hbrush = unique_handle<HBRUSH, GdiObjectDeleter>;
// A device context from CreateCompatibleDC (not one from GetDC, which ReleaseDC returns).
using unique_memory_dc = unique_handle<HDC, MemoryDcDeleter>;
using unique_hkey = unique_handle<HKEY, RegistryKeyDeleter>;
// A module this code loaded itself (LoadLibrary*); never one from GetModuleHandle.
using unique_hmodule = unique_handle<HMODULE, ModuleDeleter>;
// Threads, processes, events. CreateThread and friends report failure with null, not
// INVALID_HANDLE_VALUE.
using unique_kernel_handle = unique_handle<HANDLE, KernelHandleDeleter>;
// Memory from LocalAlloc, as FormatMessage's allocated buffers are.
using unique_hlocal = unique_handle<HLOCAL, LocalMemoryDeleter>;
// Memory a COM call hands over (the strings of WebView2's getters, known-folder paths).
template <class T>
using unique_cotaskmem = unique_handle<T*, CoTaskMemoryDeleter>;

}  // namespace duvrel::shell
