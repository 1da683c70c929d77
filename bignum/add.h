// Sums and differences of BigNums and of digit arrays (see bignum.h).
#ifndef TESMORA_BIGNUM_ADD_H_
#define TESMORA_BIGNUM_ADD_H_

#include "bignum/bignum.h"

namespace tesmora {

// out = a + b at n words, truncated; out may be a, b or both.
void BigAdd(int n, int R, const BigNum a, const BigNum b, BigNum out);

// out = a - b at n words, truncated; out may be a, b or both.
void BigSub(int n, int R, const BigNum a, const BigNum b, BigNum out);

// Digit arrays of n words; z may be x or y.  z = x + (y >> s words), low
// words of y dropped; returns the carry out of the top word (0 or 1), already
// shifted into z.
int WordsAddShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z);

// Requires x >= (y >> s); z may be x or y.  z = x - (y >> s), normalised;
// returns the number of leading zero words removed (n when the difference is zero).
int WordsSubShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z);

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_ADD_H_
