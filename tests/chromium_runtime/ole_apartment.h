// A test thread's COM apartment for as long as the object lives: single-threaded, with OLE, as the
// program's window thread enters it, so the screen view runs where it runs in the program.
#pragma once

#include <ole2.h>
#include <windows.h>

#include "common/result.h"
#include "shell/win32/text.h"

namespace duvrel::chromium_runtime::test {

class OleApartment {
 public:
  static Result<OleApartment> enter() {
    HRESULT hr = OleInitialize(nullptr);
    // S_FALSE: this thread was already in a single-threaded apartment; it is still counted.
    if (FAILED(hr)) {
      return shell::hresult_error("OleInitialize failed: ", hr);
    }
    return OleApartment();
  }
  OleApartment(OleApartment&& other) noexcept : entered_(other.entered_) { other.entered_ = false; }
  OleApartment& operator=(OleApartment&&) = delete;
  OleApartment(const OleApartment&) = delete;
  OleApartment& operator=(const OleApartment&) = delete;
  ~OleApartment() {
    if (entered_) OleUninitialize();
  }

 private:
  OleApartment() = default;
  bool entered_ = true;
};

}  // namespace duvrel::chromium_runtime::test
