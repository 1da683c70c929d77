// The runs of one block of a product by a small integer
// (WordKernels::mul_runs), written once over a lane type L of L::kLanes
// doubles: the plain lane holds one run (words_plain.cpp), the vector lane
// four (words_avx2.cpp).  Every lane computes the same values, so every level
// gives the same words.
//
// The quotient is taken of t + R rather than t = d * m + cy + 0.5: q + 1 =
// (t + R) * inv lies strictly between two integers and is at least 1, so
// adding 2^52 - 0.5 to it rounds to 2^52 + floor(q + 1) = 2^52 + 1 + cy', the
// truncated quotient, without a round trip through the integer unit.  The
// carries are kept in this form, C = 2^52 + 1 + cy, and t + R is formed
// exactly as (d * m + (R - 0.5 - 2^52)) + C: every value is an integer or a
// half below 2^52 in magnitude (t + R < 2^52 is required).  The digit
// t - cy' * R = (t + R) - (C' - 2^52) * R lies in 0.5 .. R - 0.5 and
// truncates to 32 bits.
#ifndef TESMORA_BIGNUM_MUL_RUNS_H_
#define TESMORA_BIGNUM_MUL_RUNS_H_

#include <concepts>

#include "bignum/word_kernels.h"
#include "cpu/lanes.h"

namespace tesmora {

namespace {

// A base lane (cpu/lanes.h) with kGroups = kMulRuns / kLanes, Columns (words
// t .. t + 3 of every run, in groups of kLanes runs), LoadColumns,
// StoreColumns, Digits (word j of the runs of group g as doubles) and
// SetWords (the inverse, truncating).
template <class L>
concept MulLane = DoubleLane<L> && L::kGroups * L::kLanes == kMulRuns &&
                  requires(typename L::Columns& col, const BigWord* xd, BigWord* od,
                           typename L::V v, int t) {
                    L::LoadColumns(xd, t, col);
                    L::StoreColumns(col, t, od);
                    { L::Digits(col, t, t) } -> std::same_as<typename L::V>;
                    L::SetWords(col, t, t, v);
                  };

constexpr double kTwo52 = 4503599627370496.0;

// Four cache lines of the next block (the words just above this one) per
// group of four words: the interleaved runs defeat the hardware's stream
// detection.
inline void PrefetchAbove(const BigWord* xd, const BigWord* od, int t) {
  for (int k = 0; k < 4; ++k) {
    __builtin_prefetch(xd - kMulBlock + 16 * (t + k));
    if (od != xd) __builtin_prefetch(od - kMulBlock + 16 * (t + k));
  }
}

template <MulLane L>
void MulRuns(double R, double inv, double m, const BigWord* xd, BigWord* od, double* cy,
             bool prefetch) {
  using V = typename L::V;
  const V vm = L::Set1(m);
  const V vbias = L::Set1(R - 0.5 - kTwo52);
  const V vinv = L::Set1(inv);
  const V vr = L::Set1(R);
  const V vfloor = L::Set1(kTwo52 - 0.5);
  const V vshift = L::Set1(kTwo52);
  const V vstate = L::Set1(kTwo52 + 1.0);
  V c[L::kGroups];
  for (int g = 0; g < L::kGroups; ++g) c[g] = L::Add(L::Load(cy + L::kLanes * g), vstate);
  for (int t = kMulRunWords - 4; t >= 0; t -= 4) {
    if (prefetch) PrefetchAbove(xd, od, t);
    typename L::Columns col;
    L::LoadColumns(xd, t, col);
    for (int j = 3; j >= 0; --j) {
      for (int g = 0; g < L::kGroups; ++g) {
        const V v = L::Add(L::Add(L::Mul(L::Digits(col, g, j), vm), vbias), c[g]);
        c[g] = L::Add(L::Mul(v, vinv), vfloor);
        L::SetWords(col, g, j, L::Sub(v, L::Mul(L::Sub(c[g], vshift), vr)));
      }
    }
    L::StoreColumns(col, t, od);
  }
  for (int g = 0; g < L::kGroups; ++g) L::Store(cy + L::kLanes * g, L::Sub(c[g], vstate));
}

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_MUL_RUNS_H_
