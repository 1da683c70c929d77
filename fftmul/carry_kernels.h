// The table of the load and carry kernels of one vector level.  Every table
// gives the words and samples of the plain one bit for bit.
#ifndef TESMORA_FFTMUL_CARRY_KERNELS_H_
#define TESMORA_FFTMUL_CARRY_KERNELS_H_

#include "bignum/bignum.h"
#include "cpu/context.h"
#include "cpu/simd_level.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

struct CarryKernels {
  // How many runs of the carry pass `advance` moves side by side (the lane's
  // kVectors times its kLanes), at most kMaxRuns; 1 for the plain level, whose
  // single run is the one chain of the carries.
  int runs;
  // carry_runs::Advance over the level's lane.
  double (*advance)(double radix, double h, double r2, int rw, int hi, const double* s,
                    BigWord* d, carry_runs::Carry* carry, carry_runs::Carry* guess, double peak);
  // Balances the words w[j] of positions j = hi down to lo, a group of the
  // level's width at a time (balance_groups.h), into S[j]; *carry is the carry
  // into position hi before and the carry out of the last position done
  // after.  Returns the position below the last one done; the words below it
  // are the caller's.
  int (*balance)(int R, int hi, int lo, const BigWord* w, double* S, int* carry);
};

constexpr int kMaxRuns = 32;

// The kernels of a level (the detected level where it is not available); the only place that
// maps a level to its load and carry kernels.
const CarryKernels& CarryKernelsFor(SimdLevel level);

// The load and carry kernels of the current context (cpu/context.h), resolved when it was
// bound: what every kernel call of the arithmetic goes through.
const CarryKernels& CurrentCarryKernels();

// The table of each instruction set, defined in the file compiled for it;
// the vector ones exist only where the build has the vector kernels.
const CarryKernels& PlainCarryKernels();
const CarryKernels& Avx2CarryKernels();
const CarryKernels& Avx512CarryKernels();

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_CARRY_KERNELS_H_
