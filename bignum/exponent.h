// Exponent words of BigNums.
#ifndef TESMORA_BIGNUM_EXPONENT_H_
#define TESMORA_BIGNUM_EXPONENT_H_

#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

// Exponent words are 32-bit; an exponent that leaves their range saturates
// instead of wrapping (no computation of the program comes near either end).
inline BigWord ExponentWord(std::int64_t e) {
  if (e > INT32_MAX) return INT32_MAX;
  if (e < INT32_MIN) return INT32_MIN;
  return static_cast<BigWord>(e);
}

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_EXPONENT_H_
