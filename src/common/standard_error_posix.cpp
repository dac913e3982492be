#include <sys/stat.h>
#include <unistd.h>

#include "common/standard_error.h"

namespace duvrel {

bool standard_error_usable() noexcept {
  struct stat info {};
  if (fstat(2, &info) != 0) return false;
  // /dev/null is a character device like a terminal; only a terminal is read by someone.
  if (S_ISCHR(info.st_mode)) return isatty(2) != 0;
  return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

}  // namespace duvrel
