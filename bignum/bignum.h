// BigNum: a multi-precision floating-point number in a caller-owned array of
// n + 2 signed 32-bit words: [0] sign (+1, -1, 0), [1] exponent E in radix
// words, [2 .. n+1] digit words d[0] .. d[n-1] in 0 .. R-1, most significant
// first.  Value = sign * sum d[i] * R^(E - i).  Non-zero numbers have d[0] != 0;
// zero is sign 0, exponent 0, all digit words 0.
//
// Every operation takes the word count n and the radix R first, touches only
// the sign, the exponent and the first n digit words, allocates nothing and
// allows its output to be any of its inputs.  R must be even with 2R - 1 < 2^31.
// Sums and differences truncate; BigRound rounds half up on the first dropped word.
#ifndef TESMORA_BIGNUM_BIGNUM_H_
#define TESMORA_BIGNUM_BIGNUM_H_

#include <cstdint>

namespace tesmora {

using BigWord = std::int32_t;

// A BigNum as the operations take it: the caller's array of n + 2 words.  An
// array type, so that a parameter `BigNum x` is a `BigWord*` and `const BigNum
// x` a `const BigWord*`.
using BigNum = BigWord[];

// Writes x = 0 (all n + 2 words).
void BigZero(int n, int R, BigNum x);

// Writes x = 1.
void BigOne(int n, int R, BigNum x);

// Writes out = x (all n + 2 words).
void BigCopy(int n, int R, const BigNum x, BigNum out);

// Requires k >= 1.  Rounds x in place to its first k digit words (half up on
// word k), clearing words k .. n-1; does nothing when k >= n.
void BigRound(int n, int R, int k, BigNum x);

// Requires x, y non-zero.  Compares exponents, then d[0..n-1]: +1, -1 or 0.
int BigCompareAbs(int n, const BigNum x, const BigNum y);

// out = x / 2; a final odd half unit is dropped when no word moves.
void BigHalve(int n, int R, const BigNum x, BigNum out);

}  // namespace tesmora

// The operations with long carries, in files of their own.
#include "bignum/add.h"
#include "bignum/mul_small.h"

#endif  // TESMORA_BIGNUM_BIGNUM_H_
