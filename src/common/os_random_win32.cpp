#include <windows.h>

#include <bcrypt.h>

#include <string>

#include "common/os_random.h"
#include "shell/win32/system_symbol.h"

namespace duvrel {
namespace {

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);

}  // namespace

Result<Unit> os_random_fill(std::span<std::uint8_t> out) {
  // ProcessPrng exists from Windows 10 on (bcryptprimitives.dll); Windows 7/8 and Wine 8 lack it,
  // and BCryptGenRandom with the system-preferred RNG stands in.
  static const auto process_prng =
      shell::system_symbol<ProcessPrngFn>(L"bcryptprimitives.dll", "ProcessPrng");
  if (process_prng != nullptr) {
    if (process_prng(out.data(), out.size())) return Unit{};
    return make_error("ProcessPrng failed");
  }
  NTSTATUS status = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) return make_error("BCryptGenRandom failed with status " + std::to_string(status));
  return Unit{};
}

}  // namespace duvrel
