// The balanced samples of a load: digit words moved into -R/2 .. R/2 - 1 by
// carries into the word above.
#ifndef TESMORA_FFTMUL_BALANCE_H_
#define TESMORA_FFTMUL_BALANCE_H_

#include "bignum/bignum.h"
#include "fftmul/samples.h"

namespace tesmora {

// Requires 2 <= k <= Z (Z = LoadedSamples(L)), S of L + 2 doubles.  Writes
// samples 2 .. Z of S from the words w[2] .. w[k] (w[j] for position j):
// positions above k are 0, the others balanced from the last word upward,
// and sample 2 takes the last carry unbalanced (sample 1 stays the exact
// leading word that the lead slot mirrors).  Runs the kernels of the current
// level, shared among the threads of the current pool; the samples are the
// same on every level and thread count.
void BalanceWords(int R, int L, int k, const BigWord* w, double* S);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_BALANCE_H_
