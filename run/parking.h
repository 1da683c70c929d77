// A number parked in half its space: its digit words as 16-bit words, its
// sign and exponent kept aside.  Every digit word is below the radix 10000,
// so parking and taking back are exact; the iteration parks the two numbers
// it needs after the product by a while the product holds three spectra.
#ifndef TESMORA_RUN_PARKING_H_
#define TESMORA_RUN_PARKING_H_

#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

// The sign and exponent words of a parked number.
struct ParkedHead {
  BigWord sign = 0;
  BigWord exponent = 0;
};

// Requires x's n digit words in 0 .. 65535 and out (n 16-bit words) apart
// from x.  Writes the digit words to out and returns the sign and exponent.
ParkedHead ParkNumber(int n, const BigNum x, std::uint16_t* out);

// Requires x (n + 2 words) apart from parked.  Writes x back from a parked
// number: its sign, exponent and n digit words.
void UnparkNumber(int n, ParkedHead head, const std::uint16_t* parked, BigNum x);

}  // namespace tesmora

#endif  // TESMORA_RUN_PARKING_H_
