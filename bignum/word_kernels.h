// The table of the word kernels of one vector level: the groups of sums and
// differences, the runs of a product by a small integer, the groups of a
// halving.  Every table gives the words of the plain one.
#ifndef TESMORA_BIGNUM_WORD_KERNELS_H_
#define TESMORA_BIGNUM_WORD_KERNELS_H_

#include "bignum/bignum.h"
#include "cpu/context.h"
#include "cpu/simd_level.h"

namespace tesmora {

// A product by a small integer goes in blocks of kMulRuns runs of
// kMulRunWords words that advance side by side.
constexpr int kMulRuns = 16;
constexpr int kMulRunWords = 256;
constexpr int kMulBlock = kMulRuns * kMulRunWords;

struct WordKernels {
  // z[i] = x[i - ox] + y[i - oy] + carry (add) or x[i - ox] - y[i - oy] -
  // borrow (sub), reduced into 0 .. R - 1, for i from hi - 1 down, in whole
  // groups of the level's width that lie at or above lo; *c is the carry
  // (borrow) into the first group and out of the last.  Returns the position
  // below the last group done; the words below it are the caller's.  A group
  // reads its input words before it writes, and none above its own.
  int (*add_groups)(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                    BigWord* z, BigWord* c);
  int (*sub_groups)(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                    BigWord* z, BigWord* c);
  // The runs of one block: run k is words k * kMulRunWords .. (k + 1) *
  // kMulRunWords - 1 of xd, od[i] = xd[i] * m + carry in words of R, from its
  // last word to its first; cy[k] is the carry into run k before and out of it
  // after.  Requires t + R < 2^52 for t = xd[i] * m + carry.  prefetch says
  // whether kMulBlock words stand above xd and od.
  void (*mul_runs)(double R, double inv, double m, const BigWord* xd, BigWord* od, double* cy,
                   bool prefetch);
  // od[j] = xd[j] / 2 + (half when the word before is odd) for j from 0 up, in
  // whole groups below last; *r is the parity of the word before the first
  // group and of the last word done.  Returns the position after the last
  // group done.
  int (*halve_groups)(BigWord half, int last, const BigWord* xd, BigWord* od, BigWord* r);
};

// The kernels of a level (the detected level where it is not available); the only place that
// maps a level to its word kernels.
const WordKernels& WordKernelsFor(SimdLevel level);

// The word kernels of the current context (cpu/context.h), resolved when it was
// bound: what every kernel call of the arithmetic goes through.
const WordKernels& CurrentWordKernels();

// The table of each instruction set, defined in the file compiled for it;
// the vector ones exist only where the build has the vector kernels.
const WordKernels& PlainWordKernels();
const WordKernels& Avx2WordKernels();
const WordKernels& Avx512WordKernels();

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_KERNELS_H_
