// The pair passes written once over a lane set T, and the table that collects
// them (PairSet).  The plain passes are the lane of one double in plain C++
// (pairs_plain.cpp); the vector ones instantiate the same templates in the
// files compiled for their instruction sets.  T is a base lane (cpu/lanes.h)
// of kLanes doubles, whose vector type V also has the compiler's elementwise
// + - *, with:
//   LoadUp(z, re, im)             elements e .. e + kLanes - 1 from z = region
//                                 + 2e, step j holding element e + j;
//   LoadDown(z, re, im)           elements e, e - 1, .., e - kLanes + 1 from
//                                 z = region + 2e, step j holding element e - j;
//   StoreUp(z, re, im), StoreDown(z, re, im)  the inverse writes;
//   Alternate(x, y)               step j from x for even j, from y for odd j;
//   ReversedCosines(up, down, wi, s)  for pairs from an even i (below): step
//                                 2t takes wi = up[t], s = down[-t], step
//                                 2t + 1 takes wi = down[-t], s = up[t].
// Step j of a vector is one of its lanes; which one is the lane set's choice,
// the same in every load, store and weight.
// Every lane performs the same operations in the same order, without fusion,
// so every width gives the same bits.
//
// The spectra are in bit-reversed order: position p of a region holds
// element rev(p) of the N = L/2 (log2 N bits reversed).  The block of
// positions [2^j, 2^(j+1)) holds the pairs at p = 2^j + i (ascending) and
// p' = 2^(j+1) - 1 - i (descending), i = 0 .. 2^(j-1) - 1, and rev(p) +
// rev(p') = N.  Element m < N/2 of the pair (elements m and N - m) sits at
// the even one of p, p'; so over consecutive i from an even one the lanes
// alternate: even lanes take it from the ascending load, odd lanes from the
// descending one.  With C the reversed cosine part (C[h] = cs[rev(h)] for the
// cosine part cs in natural order), the weights of the pair are wi = C[e / 2]
// for its even position e and s = C[o / 2] for its odd one o.  A pass takes
// the pairs of one block by their flat index f (block j holds f = 2^(j-1) - 1
// .. 2^j - 2), first at an even i when kLanes > 1 (any for the plain lane, which
// handles each pair by the parity of p), in whole steps, stops before the
// first step that would reach last and returns the index it stopped at.
#ifndef TESMORA_FFTMUL_PAIR_PASSES_H_
#define TESMORA_FFTMUL_PAIR_PASSES_H_

#include <bit>
#include <concepts>

#include "cpu/lanes.h"
#include "fftmul/pair_kernels.h"

namespace tesmora {

// Internal to each including file, which compiles it for its own instructions.
namespace pair_passes {
namespace {

template <class T>
concept PairLane = DoubleLane<T> && requires(typename T::V a, typename T::V& b, const double* p,
                                             double* q) {
  { a + a - a * a } -> std::same_as<typename T::V>;
  T::LoadUp(p, b, b);
  T::LoadDown(p, b, b);
  T::StoreUp(q, a, a);
  T::StoreDown(q, a, a);
  { T::Alternate(a, a) } -> std::same_as<typename T::V>;
  T::ReversedCosines(p, p, b, b);
};

// kLanes pairs of a region: (mr, mi) element m of pair j (m < L/4), (qr, qi) its
// partner L/2 - m, lane j each.
template <class T>
struct Pair {
  typename T::V mr, mi, qr, qi;
};

// The real split of a raw pair: y = (wr + i wi)(a - conj b), a - y, b + conj y.
template <class T, class V = typename T::V>
inline Pair<T> Split(V wr, V wi, const Pair<T>& x) {
  const V xr = x.mr - x.qr;
  const V xi = x.mi + x.qi;
  const V yr = wr * xr - wi * xi;
  const V yi = wr * xi + wi * xr;
  return {x.mr - yr, x.mi - yi, x.qr + yr, x.qi - yi};
}

// The inverse of the split with the conjugate weight.
template <class T, class V = typename T::V>
inline Pair<T> Merge(V wr, V wi, const Pair<T>& p) {
  const V xr = p.mr - p.qr;
  const V xi = p.mi + p.qi;
  const V yr = wr * xr + wi * xi;
  const V yi = wr * xi - wi * xr;
  return {p.mr - yr, p.mi - yi, p.qr + yr, p.qi - yi};
}

// Elementwise complex product and square, and sum.
template <class T>
inline Pair<T> Mul(const Pair<T>& a, const Pair<T>& b) {
  return {a.mr * b.mr - a.mi * b.mi, a.mr * b.mi + a.mi * b.mr,
          a.qr * b.qr - a.qi * b.qi, a.qr * b.qi + a.qi * b.qr};
}

template <class T>
inline Pair<T> Sqr(const Pair<T>& a) {
  const typename T::V two = T::Set1(2.0);
  return {a.mr * a.mr - a.mi * a.mi, (two * a.mr) * a.mi,
          a.qr * a.qr - a.qi * a.qi, (two * a.qr) * a.qi};
}

template <class T>
inline Pair<T> Add(const Pair<T>& a, const Pair<T>& b) {
  return {a.mr + b.mr, a.mi + b.mi, a.qr + b.qr, a.qi + b.qi};
}

// Where a step of pairs lies: the first ascending and descending positions
// and, for the plain lane only, whether the ascending one is odd.
struct ReversedPlace {
  int up, down;
  bool odd;
};

template <class T>
inline Pair<T> LoadReversedPair(const double* region, ReversedPlace at) {
  typename T::V ur, ui, dr, di;
  T::LoadUp(region + 2 * at.up, ur, ui);
  T::LoadDown(region + 2 * at.down, dr, di);
  if (at.odd) return {dr, di, ur, ui};
  return {T::Alternate(ur, dr), T::Alternate(ui, di), T::Alternate(dr, ur), T::Alternate(di, ui)};
}

template <class T>
inline void StoreReversedPair(double* region, ReversedPlace at, const Pair<T>& x) {
  if (at.odd) {
    T::StoreUp(region + 2 * at.up, x.qr, x.qi);
    T::StoreDown(region + 2 * at.down, x.mr, x.mi);
    return;
  }
  T::StoreUp(region + 2 * at.up, T::Alternate(x.mr, x.qr), T::Alternate(x.mi, x.qi));
  T::StoreDown(region + 2 * at.down, T::Alternate(x.qr, x.mr), T::Alternate(x.qi, x.mi));
}

// Calls step(at, wr, wi) for the flat pair indices f = first, first + kLanes, ..
// of one block while a whole step fits before last, with the weights of its
// pairs: wr = 0.5 - s.  Returns the index it stopped at.
template <class T, class Step>
inline int ForEachReversedStep(const double* cr, int first, int last, Step step) {
  // Block j: 2^(j-1) is the highest power of two in first + 1.
  const int half_block = static_cast<int>(std::bit_floor(static_cast<unsigned>(first + 1)));
  const int block = 2 * half_block;
  int f = first;
  for (; f + T::kLanes <= last; f += T::kLanes) {
    const int i = f + 1 - half_block;
    const ReversedPlace at = {block + i, 2 * block - 1 - i, T::kLanes == 1 && (i & 1) != 0};
    typename T::V wi, s;
    T::ReversedCosines(cr + (at.up >> 1), cr + (at.down >> 1), wi, s);
    if (at.odd) {
      const typename T::V t = wi;
      wi = s;
      s = t;
    }
    step(at, T::Set1(0.5) - s, wi);
  }
  return f;
}

template <class T>
int SplitMulMergeReversed(const double* cr, int first, int last, double* a, double* b) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    StoreReversedPair<T>(a, at, x);
    const Pair<T> y = Split(wr, wi, LoadReversedPair<T>(b, at));
    StoreReversedPair<T>(b, at, Merge(wr, wi, Mul(x, y)));
  });
}

template <class T>
int KeptMulMergeReversed(const double* cr, int first, int last, const double* k, double* b) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> kept = LoadReversedPair<T>(k, at);
    const Pair<T> y = Split(wr, wi, LoadReversedPair<T>(b, at));
    StoreReversedPair<T>(b, at, Merge(wr, wi, Mul(kept, y)));
  });
}

template <class T>
int SplitMulMergeIntoKeptReversed(const double* cr, int first, int last, double* a, double* k) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    StoreReversedPair<T>(a, at, x);
    const Pair<T> kept = LoadReversedPair<T>(k, at);
    StoreReversedPair<T>(k, at, Merge(wr, wi, Mul(x, kept)));
  });
}

template <class T>
int SplitMulOpenReversed(const double* cr, int first, int last, double* a, double* b) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    StoreReversedPair<T>(a, at, x);
    const Pair<T> y = Split(wr, wi, LoadReversedPair<T>(b, at));
    StoreReversedPair<T>(b, at, Mul(x, y));
  });
}

template <class T>
int KeptMulAddMergeReversed(const double* cr, int first, int last, const double* k,
                            const double* a, double* p) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> kept = LoadReversedPair<T>(k, at);
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    const Pair<T> sum = Add(Mul(kept, x), LoadReversedPair<T>(p, at));
    StoreReversedPair<T>(p, at, Merge(wr, wi, sum));
  });
}

template <class T>
int SplitSquareMergeReversed(const double* cr, int first, int last, double* a) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    StoreReversedPair<T>(a, at, Merge(wr, wi, Sqr(x)));
  });
}

template <class T>
int KeptSquareMergeReversed(const double* cr, int first, int last, double* k) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    StoreReversedPair<T>(k, at, Merge(wr, wi, Sqr(LoadReversedPair<T>(k, at))));
  });
}

// SplitMulMergeReversed and then KeptSquareMergeReversed on a, in one pass:
// the split of a squared and merged straight from the registers, which hold
// the values the first pass would have stored.
template <class T>
int SplitMulMergeSquareReversed(const double* cr, int first, int last, double* a, double* b) {
  using V = typename T::V;
  return ForEachReversedStep<T>(cr, first, last, [=](ReversedPlace at, V wr, V wi) {
    const Pair<T> x = Split(wr, wi, LoadReversedPair<T>(a, at));
    const Pair<T> y = Split(wr, wi, LoadReversedPair<T>(b, at));
    StoreReversedPair<T>(b, at, Merge(wr, wi, Mul(x, y)));
    StoreReversedPair<T>(a, at, Merge(wr, wi, Sqr(x)));
  });
}

// The table of the passes over lane set T.
template <PairLane T>
struct PairSet {
  static constexpr PairKernels kTable = {
      SplitMulMergeReversed<T>,
      KeptMulMergeReversed<T>,
      SplitMulMergeIntoKeptReversed<T>,
      SplitMulOpenReversed<T>,
      KeptMulAddMergeReversed<T>,
      SplitSquareMergeReversed<T>,
      KeptSquareMergeReversed<T>,
      SplitMulMergeSquareReversed<T>};
};

}  // namespace
}  // namespace pair_passes

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_PAIR_PASSES_H_
