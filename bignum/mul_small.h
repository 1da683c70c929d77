// Products of BigNums and digit arrays by a small integer (see bignum.h).
#ifndef TESMORA_BIGNUM_MUL_SMALL_H_
#define TESMORA_BIGNUM_MUL_SMALL_H_

#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

// Requires |m| <= 2^51 / R.  out = x * m at n words, truncated.
void BigMulInt(int n, int R, const BigNum x, std::int64_t m, BigNum out);

// x and out from their exponent word on; m >= 0.  Writes the exponent and n
// digit words of out = x * m, not its sign.
void WordsMulSmall(int n, double R, const BigWord* x, double m, BigWord* out);

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_MUL_SMALL_H_
