// The word kernels with AVX-512: sums, differences and halving in groups of
// sixteen words.  The products by a small integer have no wider form than the
// AVX2 one.  Compiled with -mavx512f -mavx512dq; runs only where
// WordKernelsFor picks it.
#include "bignum/carry_lookahead.h"
#include "bignum/halve_groups.h"
#include "bignum/word_kernels.h"
#include "bignum/word_lane_avx512.h"

namespace tesmora {

const WordKernels& Avx512WordKernels() {
  static const WordKernels kernels = {SumGroups<Avx512Words, false>, SumGroups<Avx512Words, true>,
                                      Avx2WordKernels().mul_runs, HalveGroups<Avx512Words>};
  return kernels;
}

}  // namespace tesmora
