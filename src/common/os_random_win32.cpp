#include <windows.h>

#include <bcrypt.h>

#include <string>

#include "common/os_random.h"

namespace duvrel {
namespace {

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);

// ProcessPrng exists from Windows 10 on (bcryptprimitives.dll); Windows 7/8 and Wine 8 lack it,
// so it is looked up at run time and BCryptGenRandom with the system-preferred RNG stands in.
ProcessPrngFn find_process_prng() {
  HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  // Kept loaded for the life of the process: the function pointer is cached.
  return reinterpret_cast<ProcessPrngFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng")));
}

}  // namespace

Result<Unit> os_random_fill(std::span<std::uint8_t> out) {
  static const ProcessPrngFn process_prng = find_process_prng();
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
