// SHA-256 of the Windows build from the system's cryptography (CNG), fed
// piece by piece like the digest of the bytes a run writes.
#ifndef TESMORA_HOST_WINDOWS_DIGEST_H_
#define TESMORA_HOST_WINDOWS_DIGEST_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace tesmora {

class WindowsSha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  // Throws std::system_error when the system gives no SHA-256.
  WindowsSha256();
  ~WindowsSha256();
  WindowsSha256(const WindowsSha256&) = delete;
  WindowsSha256& operator=(const WindowsSha256&) = delete;

  // Feeds size bytes from data; throws std::system_error when the system
  // fails, so that no digest of bytes it did not take is ever given.
  void Update(const char* data, std::size_t size);
  // The digest of everything fed; the computation then starts afresh.
  // Throws std::system_error when the system fails.
  Digest Finish();

 private:
  void* hash_ = nullptr;  // the CNG hash handle
};

}  // namespace tesmora

#endif  // TESMORA_HOST_WINDOWS_DIGEST_H_
