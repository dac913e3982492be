#include <windows.h>

#include "common/standard_error.h"

namespace duvrel {

bool standard_error_usable() noexcept {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
      return true;
    case FILE_TYPE_CHAR: {
      // A console, or a device such as NUL, which keeps nothing.
      DWORD mode = 0;
      return GetConsoleMode(handle, &mode) != FALSE;
    }
    default:
      return false;
  }
}

}  // namespace duvrel
