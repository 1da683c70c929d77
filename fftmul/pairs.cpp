// The fused split / product / merge passes over pairs of spectral elements.
//
// With the raw spectrum Z of the L/2 complex points z[m] = (x[2m], x[2m+1]),
// the spectrum X of the L real samples follows pairwise:
//   split: y = (wr + i wi)(a - conj b), a' = a - y, b' = b + conj y
// for a = Z[m], b = Z[L/2 - m], wr = (1 - sin t)/2, wi = (cos t)/2, t = 2 pi m / L,
// giving a' = X[m], b' = X[L/2 - m].  The merge is the inverse step with the
// conjugate weight, so that the backward complex transform of the merged
// product yields L/2 times the cyclic convolution.  Every named intermediate is
// rounded to a double; no fused multiply-add is used.  The spectra are in
// bit-reversed order (pairs.h), where the two elements of a pair share a
// block of positions (pair_passes.h).
//
// The pairs are independent of each other: a pass is cut into stretches of
// pairs that the threads of the current pool share, each run by the passes of
// the current level (pair_passes.h), and element L/4 follows on the calling
// thread.
#include "fftmul/pairs.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "cpu/parallel.h"
#include "fftmul/pair_kernels.h"

namespace tesmora {

namespace {

// Fewest pairs worth handing to another thread: below this the wake-up costs
// more than the pairs.
constexpr int kPairsPerStretch = 8192;

// Runs the pass of the current level over the pairs of flat index
// 0 .. L/4 - 2 (pair_passes.h), in stretches shared by the threads of the
// current pool when there are enough pairs.  A stretch walks the blocks it
// covers; in each, the plain pass takes a pair at an odd place first, so that
// the steps of the level start at even places, and finishes what the level
// leaves (all of a block shorter than its step).
template <class Pass, class... Regions>
void RunReversedPairs(int L, const double* cr, Pass PairKernels::*pass, Regions... regions) {
  const PairKernels& level = CurrentPairKernels();
  const PairKernels& plain = PlainPairKernels();
  const int pairs = (L >> 2) - 1;
  int stretches = 1;
  if (const WorkPool* pool = CurrentContext().pool) {
    stretches = std::clamp(pairs / kPairsPerStretch, 1, 4 * pool->threads());
  }
  ParallelFor(stretches, [&](int stretch) {
    const int first = static_cast<int>(std::int64_t{pairs} * stretch / stretches);
    const int last = static_cast<int>(std::int64_t{pairs} * (stretch + 1) / stretches);
    for (int f = first; f < last;) {
      // The block of f holds the flat indices start .. 2 start.
      const int start = static_cast<int>(std::bit_floor(static_cast<unsigned>(f + 1))) - 1;
      const int end = std::min(last, 2 * start + 1);
      if (((f - start) & 1) != 0) {
        (plain.*pass)(cr, f, f + 1, regions...);
        ++f;
      }
      const int m = (level.*pass)(cr, f, end, regions...);
      if (m < end) (plain.*pass)(cr, m, end, regions...);
      f = end;
    }
  });
}

// The complex product p = a * b.
inline void Mul(double ar, double ai, double br, double bi, double& pr, double& pi) {
  pr = ar * br - ai * bi;
  pi = ar * bi + ai * br;
}

// Element L/4, at position 1 (doubles 2 and 3) in bit-reversed order, of the
// regions: out = x * y; out may be x or y.
inline void MulCenter(const double* x, const double* y, double* out) {
  double pr, pi;
  Mul(x[2], x[3], y[2], y[3], pr, pi);
  out[2] = pr;
  out[3] = pi;
}

// Element L/4 of the region squared in place.
inline void SquareCenter(double* x) {
  const double pr = x[2] * x[2] - x[3] * x[3];
  const double pi = (2.0 * x[2]) * x[3];
  x[2] = pr;
  x[3] = pi;
}

}  // namespace

// Each pass: the pairs, then the centre.

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMergeReversed(int L, double* a, double* b, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_merge_reversed, a, b);
  MulCenter(a, b, b);
}

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMergeReversed(int L, const double* k, double* b, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_mul_merge_reversed, k, b);
  MulCenter(k, b, b);
}

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKeptReversed(int L, double* a, double* k, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_merge_into_kept_reversed, a, k);
  MulCenter(a, k, k);
}

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpenReversed(int L, double* a, double* b, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_open_reversed, a, b);
  MulCenter(a, b, b);
}

// k: split spectrum, read only.  a: raw, split, left raw.  p: open product,
// receives p + k * a merged.
void KeptMulAddMergeReversed(int L, const double* k, const double* a, double* p,
                             const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_mul_add_merge_reversed, k, a, p);
  double tr, ti;
  Mul(k[2], k[3], a[2], a[3], tr, ti);
  p[2] = p[2] + tr;
  p[3] = p[3] + ti;
}

// a: raw, split, receives its merged square.
void SplitSquareMergeReversed(int L, double* a, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_square_merge_reversed, a);
  SquareCenter(a);
}

// k: split spectrum, receives its merged square.
void KeptSquareMergeReversed(int L, double* k, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_square_merge_reversed, k);
  SquareCenter(k);
}

// a: raw, split, receives its merged square.  b: raw, split, receives the
// merged product.
void SplitMulMergeSquareReversed(int L, double* a, double* b, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_merge_square_reversed, a, b);
  MulCenter(a, b, b);
  SquareCenter(a);
}

}  // namespace tesmora
