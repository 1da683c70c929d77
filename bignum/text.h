// Decimal text of BigNums whose radix is 10^D.
#ifndef TESMORA_BIGNUM_TEXT_H_
#define TESMORA_BIGNUM_TEXT_H_

#include "bignum/bignum.h"

namespace tesmora {

// Requires count >= 1 and room for D * count + 15 bytes at text.  Writes x's
// first count digit words as "[-]d.ddd...e<exp>" and a terminating NUL.
void BigToText(int count, int D, const BigNum x, char* text);

// Requires a NUL-terminated text.  Writes sign, exponent and all n digit words
// of out from the text; digits beyond n words are dropped without rounding.
void BigFromText(int n, int D, const char* text, BigNum out);

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_TEXT_H_
