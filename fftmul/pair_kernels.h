// The table of the pair passes of one vector level.  Each pass takes the
// pairs first, first + 1, .. of one routine of pairs.h in whole steps of its
// width, stops before the first step that would reach last and returns the
// pair it stopped at; the plain passes (width 1) do them all.  Every table
// rounds bit for bit as the plain one.
#ifndef TESMORA_FFTMUL_PAIR_KERNELS_H_
#define TESMORA_FFTMUL_PAIR_KERNELS_H_

#include "cpu/context.h"
#include "cpu/simd_level.h"

namespace tesmora {

struct PairKernels {
  // The passes on spectra in bit-reversed order (pair_passes.h): the pairs
  // of flat index first, first + 1, .. of one block, first at an even place
  // in its block for the vector tables; cr is the reversed cosine part.
  int (*split_mul_merge_reversed)(const double* cr, int first, int last, double* a, double* b);
  int (*kept_mul_merge_reversed)(const double* cr, int first, int last, const double* k,
                                 double* b);
  int (*split_mul_merge_into_kept_reversed)(const double* cr, int first, int last, double* a,
                                            double* k);
  int (*split_mul_open_reversed)(const double* cr, int first, int last, double* a, double* b);
  int (*kept_mul_add_merge_reversed)(const double* cr, int first, int last, const double* k,
                                     const double* a, double* p);
  int (*split_square_merge_reversed)(const double* cr, int first, int last, double* a);
  int (*kept_square_merge_reversed)(const double* cr, int first, int last, double* k);
  int (*split_mul_merge_square_reversed)(const double* cr, int first, int last, double* a,
                                         double* b);
};

// The passes of a level (the detected level where it is not available); the only place that
// maps a level to its pair passes.
const PairKernels& PairKernelsFor(SimdLevel level);

// The pair passes of the current context (cpu/context.h), resolved when it was
// bound: what every kernel call of the arithmetic goes through.
const PairKernels& CurrentPairKernels();

// The table of each instruction set, defined in the file compiled for it;
// the vector ones exist only where the build has the vector kernels.
const PairKernels& PlainPairKernels();
const PairKernels& Avx2PairKernels();
const PairKernels& Avx512PairKernels();

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_PAIR_KERNELS_H_
