// The digests of the correct "pi.dat" of each choice, against which every
// run checks the SHA-256 of its own (host/sha256.h).
#ifndef TESMORA_RUN_DIGEST_H_
#define TESMORA_RUN_DIGEST_H_

#include <string>

#include "host/sha256.h"

namespace tesmora {

// Requires 0 <= choice <= kLastChoice (run/choice_count.h): every choice has
// its digest.  The digest of the correct "pi.dat" of choice, as HexText gives
// it.  The table comes from bench/pi_digests (MPFR's pi in the layout of
// "pi.dat" for choices 0 to 12, the Chudnovsky series computed with GMP for
// 13 to 16), never from this program's own output.
const char* KnownPiDatDigest(int choice);

}  // namespace tesmora

#endif  // TESMORA_RUN_DIGEST_H_
