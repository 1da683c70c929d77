// SHA-256 of the bytes a run writes, fed piece by piece (from nettle on
// POSIX, the system's CNG on Windows, which only the implementations know).
#ifndef TESMORA_HOST_SHA256_H_
#define TESMORA_HOST_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmora {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A SHA-256 computation fed piece by piece; no allocation.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(const char* data, std::size_t size);
  // The digest of everything fed; the computation then starts afresh.
  Sha256Digest Finish();

 private:
  // The library's state, kept in place.
  alignas(8) unsigned char context_[128];
};

// The 64 lowercase hexadecimal digits of a digest.
std::string HexText(const Sha256Digest& digest);

}  // namespace tesmora

#endif  // TESMORA_HOST_SHA256_H_
