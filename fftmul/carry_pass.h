// The carry pass of the conversion back to words: the scaled samples of a
// product, from the last position to the first, into rounded digit words.
#ifndef TESMORA_FFTMUL_CARRY_PASS_H_
#define TESMORA_FFTMUL_CARRY_PASS_H_

#include "bignum/bignum.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

// d[q] for q = hi - 1 down to lo from the samples s[q], times h, starting
// from carry c (w into position hi - 1, v into the one above); returns the
// carry out of d[lo].  Raises *peak to the round-off distance
// (RoundoffDistance) of every scaled sample.  Runs the kernels of the current
// level, shared among the threads of the current pool; the words and the peak
// are those of the single chain of carries on every level and thread count.
carry_runs::Carry CarryPass(double radix, double h, double r2, int lo, int hi, const double* s,
                            BigWord* d, carry_runs::Carry c, double* peak);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_CARRY_PASS_H_
