// SHA-256 (from nettle) of the bytes a run writes, and the digests of the
// correct "pi.dat" of each choice, against which every run checks its own.
#ifndef TESMORA_RUN_DIGEST_H_
#define TESMORA_RUN_DIGEST_H_

#include <nettle/sha2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmora {

using Sha256Digest = std::array<std::uint8_t, SHA256_DIGEST_SIZE>;

// A SHA-256 computation fed piece by piece; no allocation.
class Sha256 {
 public:
  Sha256() { sha256_init(&context_); }
  void Update(const char* data, std::size_t size);
  // The digest of everything fed; the computation then starts afresh.
  Sha256Digest Finish();

 private:
  sha256_ctx context_;
};

// The 64 lowercase hexadecimal digits of a digest.
std::string HexText(const Sha256Digest& digest);

// Requires 0 <= choice <= kLastChoice (run/choice_count.h): every choice has
// its digest.  The digest of the correct "pi.dat" of choice, as HexText gives
// it.  The table comes from bench/pi_digests (MPFR's pi in the layout of
// "pi.dat" for choices 0 to 12, the Chudnovsky series computed with GMP for
// 13 to 16), never from this program's own output.
const char* KnownPiDatDigest(int choice);

}  // namespace tesmora

#endif  // TESMORA_RUN_DIGEST_H_
