// SHA-256 through CNG: one reusable hash object per computation.
#include "host/windows_digest.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <system_error>

namespace tesmora {

namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

[[noreturn]] void Fail(NTSTATUS status, const char* what) {
  throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

// The algorithm provider, opened once for the process and kept.
BCRYPT_ALG_HANDLE Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    const NTSTATUS status =
        BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_HASH_REUSABLE_FLAG);
    if (!Succeeded(status)) Fail(status, "BCryptOpenAlgorithmProvider(SHA256)");
    return handle;
  }();
  return provider;
}

}  // namespace

WindowsSha256::WindowsSha256() {
  BCRYPT_HASH_HANDLE handle = nullptr;
  // CNG keeps the hash object itself; a reusable hash starts afresh after
  // each BCryptFinishHash.
  const NTSTATUS status =
      BCryptCreateHash(Provider(), &handle, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG);
  if (!Succeeded(status)) Fail(status, "BCryptCreateHash");
  hash_ = handle;
}

WindowsSha256::~WindowsSha256() { BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_)); }

void WindowsSha256::Update(const char* data, std::size_t size) {
  // BCryptHashData takes at most 4 GiB - 1 bytes at a time.
  constexpr std::size_t kMost = 1u << 30;
  while (size > 0) {
    const std::size_t part = std::min(size, kMost);
    const NTSTATUS status =
        BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_),
                       reinterpret_cast<PUCHAR>(const_cast<char*>(data)), static_cast<ULONG>(part), 0);
    if (!Succeeded(status)) Fail(status, "BCryptHashData");
    data += part;
    size -= part;
  }
}

WindowsSha256::Digest WindowsSha256::Finish() {
  Digest digest{};
  const NTSTATUS status = BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest.data(),
                                           static_cast<ULONG>(digest.size()), 0);
  if (!Succeeded(status)) Fail(status, "BCryptFinishHash");
  return digest;
}

}  // namespace tesmora
