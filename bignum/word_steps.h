// The single-word steps of sums and differences, for the word loops and the
// groups that fall back to them.
#ifndef TESMORA_BIGNUM_WORD_STEPS_H_
#define TESMORA_BIGNUM_WORD_STEPS_H_

#include "bignum/bignum.h"

namespace tesmora {

// One step of a sum: *z = v + cy reduced below R for 0 <= v + cy < 2R;
// returns the carry.
inline BigWord AddStep(BigWord R, BigWord v, BigWord cy, BigWord* z) {
  const BigWord t = v + cy - R;
  const BigWord below = t >> 31;  // -1 when v + cy < R, else 0
  *z = t + (R & below);
  return below + 1;
}

// One step of a difference: *z = v - b raised into 0 .. R-1 for
// -R <= v - b < R; returns the borrow.
inline BigWord SubStep(BigWord R, BigWord v, BigWord b, BigWord* z) {
  const BigWord t = v - b;
  const BigWord negative = t >> 31;
  *z = t + (R & negative);
  return -negative;
}

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_STEPS_H_
