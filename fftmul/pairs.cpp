// The fused split / product / merge passes over pairs of spectral elements.
//
// With the raw spectrum Z of the L/2 complex points z[m] = (x[2m], x[2m+1]),
// the spectrum X of the L real samples follows pairwise:
//   split: y = (wr + i wi)(a - conj b), a' = a - y, b' = b + conj y
// for a = Z[m], b = Z[L/2 - m], wr = (1 - sin t)/2, wi = (cos t)/2, t = 2 pi m / L,
// giving a' = X[m], b' = X[L/2 - m].  The merge is the inverse step with the
// conjugate weight, so that the backward complex transform of the merged
// product yields L/2 times the cyclic convolution.  Every named intermediate is
// rounded to a double; no fused multiply-add is used.
//
// The pairs are independent of each other: a pass is cut into stretches of
// pairs that the threads of the current pool share, each run by the passes of
// the current level (pair_passes.h), and element L/4 follows on the calling
// thread.
#include "fftmul/pairs.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "fft/parallel.h"
#include "fftmul/pair_kernels.h"

namespace tesmora {

namespace {

// Fewest pairs worth handing to another thread: below this the wake-up costs
// more than the pairs.
constexpr int kPairsPerStretch = 8192;

// Runs the pass of the current level over the pairs 1 .. L/4 - 1, in
// stretches shared by the threads of the current pool when there are enough
// pairs; the plain pass finishes what a wider one leaves of a stretch.
template <class Pass, class... Regions>
void RunPairs(int L, int nc, const double* cs, Pass PairKernels::*pass, Regions... regions) {
  const PairKernels& level = PairKernelsFor(CurrentContext().level);
  const PairKernels& plain = PlainPairKernels();
  const int pairs = (L >> 2) - 1;
  int stretches = 1;
  if (const WorkPool* pool = CurrentContext().pool) {
    stretches = std::clamp(pairs / kPairsPerStretch, 1, 4 * pool->threads());
  }
  ParallelFor(stretches, [&](int stretch) {
    const int first = 1 + static_cast<int>(std::int64_t{pairs} * stretch / stretches);
    const int last = 1 + static_cast<int>(std::int64_t{pairs} * (stretch + 1) / stretches);
    const int m = (level.*pass)(L, nc, cs, first, last, regions...);
    if (m < last) (plain.*pass)(L, nc, cs, m, last, regions...);
  });
}

// Runs the reversed pass of the current level over the pairs of flat index
// 0 .. L/4 - 2 (pair_passes.h), in stretches as RunPairs.  A stretch walks
// the blocks it covers; in each, the plain pass takes a pair at an odd place
// first, so that the steps of the level start at even places, and finishes
// what the level leaves (all of a block shorter than its step).
template <class Pass, class... Regions>
void RunReversedPairs(int L, const double* cr, Pass PairKernels::*pass, Regions... regions) {
  const PairKernels& level = PairKernelsFor(CurrentContext().level);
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

// Element L/4 (doubles L/2 and L/2 + 1) of the regions: out = x * y; out may be x or y.
inline void MulCenter(int L, const double* x, const double* y, double* out) {
  const int half = L >> 1;
  double pr, pi;
  Mul(x[half], x[half + 1], y[half], y[half + 1], pr, pi);
  out[half] = pr;
  out[half + 1] = pi;
}

// Element L/4 of the region squared in place.
inline void SquareCenter(int L, double* x) {
  const int half = L >> 1;
  const double pr = x[half] * x[half] - x[half + 1] * x[half + 1];
  const double pi = (2.0 * x[half]) * x[half + 1];
  x[half] = pr;
  x[half + 1] = pi;
}

// In bit-reversed order element L/4 is at position 1, doubles 2 and 3: the
// centre of a region of length 4.
constexpr int kReversedCenter = 4;

}  // namespace

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMerge(int L, double* a, double* b, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::split_mul_merge, a, b);
  MulCenter(L, a, b, b);
}

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMerge(int L, const double* k, double* b, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::kept_mul_merge, k, b);
  MulCenter(L, k, b, b);
}

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKept(int L, double* a, double* k, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::split_mul_merge_into_kept, a, k);
  MulCenter(L, a, k, k);
}

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpen(int L, double* a, double* b, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::split_mul_open, a, b);
  MulCenter(L, a, b, b);
}

// k: split spectrum, read only.  a: raw, split, left raw.  p: open product,
// receives p + k * a merged.
void KeptMulAddMerge(int L, const double* k, const double* a, double* p, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::kept_mul_add_merge, k, a, p);
  const int half = L >> 1;
  const double* kc = k + half;
  const double* ac = a + half;
  double* pc = p + half;
  double tr, ti;
  Mul(kc[0], kc[1], ac[0], ac[1], tr, ti);
  pc[0] = pc[0] + tr;
  pc[1] = pc[1] + ti;
}

// a: raw, split, receives its merged square.
void SplitSquareMerge(int L, double* a, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::split_square_merge, a);
  SquareCenter(L, a);
}

// k: split spectrum, receives its merged square.
void KeptSquareMerge(int L, double* k, int nc, const double* cs) {
  RunPairs(L, nc, cs, &PairKernels::kept_square_merge, k);
  SquareCenter(L, k);
}

// The passes on bit-reversed spectra: the pairs, then the centre with the
// operations of the natural-order passes.  nc needs no reading: any table for
// L or longer holds the weights of L as its prefix.

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMergeReversed(int L, double* a, double* b, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_merge_reversed, a, b);
  MulCenter(kReversedCenter, a, b, b);
}

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMergeReversed(int L, const double* k, double* b, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_mul_merge_reversed, k, b);
  MulCenter(kReversedCenter, k, b, b);
}

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKeptReversed(int L, double* a, double* k, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_merge_into_kept_reversed, a, k);
  MulCenter(kReversedCenter, a, k, k);
}

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpenReversed(int L, double* a, double* b, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_mul_open_reversed, a, b);
  MulCenter(kReversedCenter, a, b, b);
}

// k: split spectrum, read only.  a: raw, split, left raw.  p: open product,
// receives p + k * a merged.
void KeptMulAddMergeReversed(int L, const double* k, const double* a, double* p, int,
                             const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_mul_add_merge_reversed, k, a, p);
  double tr, ti;
  Mul(k[2], k[3], a[2], a[3], tr, ti);
  p[2] = p[2] + tr;
  p[3] = p[3] + ti;
}

// a: raw, split, receives its merged square.
void SplitSquareMergeReversed(int L, double* a, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::split_square_merge_reversed, a);
  SquareCenter(kReversedCenter, a);
}

// k: split spectrum, receives its merged square.
void KeptSquareMergeReversed(int L, double* k, int, const double* cs) {
  RunReversedPairs(L, cs, &PairKernels::kept_square_merge_reversed, k);
  SquareCenter(kReversedCenter, k);
}

}  // namespace tesmora
