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
// pairs that the threads of the active pool share, and element L/4 follows
// on the calling thread.
#include "fftmul/pairs.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "fft/parallel.h"
#include "fftmul/pair_kernels.h"

namespace {

// Weights of pair m, walked with k = m * ks from the pair before first.
class Weights {
 public:
  Weights(int L, int nc, const double* cs, int first)
      : nc_(nc), ks_(4 * nc / L), k_((first - 1) * ks_), cs_(cs) {}
  void Next() {
    k_ += ks_;
    wr = 0.5 - cs_[nc_ - k_];
    wi = cs_[k_];
  }
  double wr = 0.0;
  double wi = 0.0;

 private:
  int nc_;
  int ks_;
  int k_;
  const double* cs_;
};

// Real split of the raw elements a (at m) and b (at L/2 - m), in place.
inline void Split(double wr, double wi, double& ar, double& ai, double& br, double& bi) {
  const double xr = ar - br;
  const double xi = ai + bi;
  const double yr = wr * xr - wi * xi;
  const double yi = wr * xi + wi * xr;
  ar = ar - yr;
  ai = ai - yi;
  br = br + yr;
  bi = bi - yi;
}

// Inverse of the split for the products p (at m) and q (at L/2 - m).
inline void Merge(double wr, double wi, double pr, double pi, double qr, double qi, double* em,
                  double* eq) {
  const double xr = pr - qr;
  const double xi = pi + qi;
  const double yr = wr * xr + wi * xi;
  const double yi = wr * xi - wi * xr;
  em[0] = pr - yr;
  em[1] = pi - yi;
  eq[0] = qr + yr;
  eq[1] = qi - yi;
}

inline void Mul(double ar, double ai, double br, double bi, double& pr, double& pi) {
  pr = ar * br - ai * bi;
  pi = ar * bi + ai * br;
}

inline void Sqr(double ar, double ai, double& pr, double& pi) {
  pr = ar * ar - ai * ai;
  pi = (2.0 * ar) * ai;
}

// A pass over the pairs first .. last - 1.  The plain passes do them all and
// return last; a vector pass stops before its first incomplete vector and
// returns where it stopped.
template <class... Regions>
using PairPass = int (*)(int L, int nc, const double* cs, int first, int last, Regions...);

// The passes of one routine by vector level (nullptr: not built here).
template <class... Regions>
struct PairPasses {
  PairPass<Regions...> plain;
  PairPass<Regions...> avx2;
  PairPass<Regions...> avx512;
};

#ifdef TESMORA_VECTOR_PAIRS
#define VECTOR_PASSES(name) name##Avx2, name##Avx512
#else
#define VECTOR_PASSES(name) nullptr, nullptr
#endif

// Fewest pairs worth handing to another thread: below this the wake-up costs
// more than the pairs.
constexpr int kPairsPerStretch = 8192;

// Runs a pass over the pairs 1 .. L/4 - 1 on the active vector level, in
// stretches shared by the threads of the active pool when there are enough
// pairs.  The plain pass finishes what a vector pass leaves of a stretch.
template <class... Regions>
void RunPairs(int L, int nc, const double* cs, const PairPasses<Regions...>& passes,
              std::type_identity_t<Regions>... regions) {
  PairPass<Regions...> fast = nullptr;
  switch (ActiveSimdLevel()) {
    case SimdLevel::kAvx512:
      fast = passes.avx512;
      break;
    case SimdLevel::kAvx2:
      fast = passes.avx2;
      break;
    case SimdLevel::kPlain:
      break;
  }
  const int pairs = (L >> 2) - 1;
  int stretches = 1;
  if (const WorkPool* pool = ActivePool()) {
    stretches = std::clamp(pairs / kPairsPerStretch, 1, 4 * pool->threads());
  }
  ParallelFor(stretches, [&](int stretch) {
    const int first = 1 + static_cast<int>(std::int64_t{pairs} * stretch / stretches);
    const int last = 1 + static_cast<int>(std::int64_t{pairs} * (stretch + 1) / stretches);
    int m = first;
    if (fast != nullptr) m = fast(L, nc, cs, first, last, regions...);
    passes.plain(L, nc, cs, m, last, regions...);
  });
}

// Pairs first .. last - 1 of SplitMulMerge.
int SplitMulMergePass(int L, int nc, const double* cs, int first, int last, double* a, double* b) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    double a0 = am[0], a1 = am[1], a2 = aq[0], a3 = aq[1];
    Split(w.wr, w.wi, a0, a1, a2, a3);
    am[0] = a0;
    am[1] = a1;
    aq[0] = a2;
    aq[1] = a3;
    double b0 = bm[0], b1 = bm[1], b2 = bq[0], b3 = bq[1];
    Split(w.wr, w.wi, b0, b1, b2, b3);
    double pr, pi, qr, qi;
    Mul(a0, a1, b0, b1, pr, pi);
    Mul(a2, a3, b2, b3, qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, bm, bq);
  }
  return last;
}

// Pairs first .. last - 1 of KeptMulMerge.
int KeptMulMergePass(int L, int nc, const double* cs, int first, int last, const double* k,
                     double* b) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    const double* km = k + 2 * m;
    const double* kq = k + 2 * (half - m);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    double b0 = bm[0], b1 = bm[1], b2 = bq[0], b3 = bq[1];
    Split(w.wr, w.wi, b0, b1, b2, b3);
    double pr, pi, qr, qi;
    Mul(km[0], km[1], b0, b1, pr, pi);
    Mul(kq[0], kq[1], b2, b3, qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, bm, bq);
  }
  return last;
}

// Pairs first .. last - 1 of SplitMulMergeIntoKept.
int SplitMulMergeIntoKeptPass(int L, int nc, const double* cs, int first, int last, double* a,
                              double* k) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* km = k + 2 * m;
    double* kq = k + 2 * (half - m);
    double a0 = am[0], a1 = am[1], a2 = aq[0], a3 = aq[1];
    Split(w.wr, w.wi, a0, a1, a2, a3);
    am[0] = a0;
    am[1] = a1;
    aq[0] = a2;
    aq[1] = a3;
    double pr, pi, qr, qi;
    Mul(a0, a1, km[0], km[1], pr, pi);
    Mul(a2, a3, kq[0], kq[1], qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, km, kq);
  }
  return last;
}

// Pairs first .. last - 1 of SplitMulOpen.
int SplitMulOpenPass(int L, int nc, const double* cs, int first, int last, double* a, double* b) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    double a0 = am[0], a1 = am[1], a2 = aq[0], a3 = aq[1];
    Split(w.wr, w.wi, a0, a1, a2, a3);
    am[0] = a0;
    am[1] = a1;
    aq[0] = a2;
    aq[1] = a3;
    double b0 = bm[0], b1 = bm[1], b2 = bq[0], b3 = bq[1];
    Split(w.wr, w.wi, b0, b1, b2, b3);
    Mul(a0, a1, b0, b1, bm[0], bm[1]);
    Mul(a2, a3, b2, b3, bq[0], bq[1]);
  }
  return last;
}

// Pairs first .. last - 1 of KeptMulAddMerge.
int KeptMulAddMergePass(int L, int nc, const double* cs, int first, int last, const double* k,
                        const double* a, double* p) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    const double* km = k + 2 * m;
    const double* kq = k + 2 * (half - m);
    const double* am = a + 2 * m;
    const double* aq = a + 2 * (half - m);
    double* pm = p + 2 * m;
    double* pq = p + 2 * (half - m);
    double a0 = am[0], a1 = am[1], a2 = aq[0], a3 = aq[1];
    Split(w.wr, w.wi, a0, a1, a2, a3);
    double tr, ti, ur, ui;
    Mul(km[0], km[1], a0, a1, tr, ti);
    Mul(kq[0], kq[1], a2, a3, ur, ui);
    const double pr = tr + pm[0];
    const double pi = ti + pm[1];
    const double qr = ur + pq[0];
    const double qi = ui + pq[1];
    Merge(w.wr, w.wi, pr, pi, qr, qi, pm, pq);
  }
  return last;
}

// Pairs first .. last - 1 of SplitSquareMerge.
int SplitSquareMergePass(int L, int nc, const double* cs, int first, int last, double* a) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double a0 = am[0], a1 = am[1], a2 = aq[0], a3 = aq[1];
    Split(w.wr, w.wi, a0, a1, a2, a3);
    double pr, pi, qr, qi;
    Sqr(a0, a1, pr, pi);
    Sqr(a2, a3, qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, am, aq);
  }
  return last;
}

// Pairs first .. last - 1 of KeptSquareMerge.
int KeptSquareMergePass(int L, int nc, const double* cs, int first, int last, double* k) {
  const int half = L >> 1;
  Weights w(L, nc, cs, first);
  for (int m = first; m < last; ++m) {
    w.Next();
    double* km = k + 2 * m;
    double* kq = k + 2 * (half - m);
    double pr, pi, qr, qi;
    Sqr(km[0], km[1], pr, pi);
    Sqr(kq[0], kq[1], qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, km, kq);
  }
  return last;
}

}  // namespace

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMerge(int L, double* a, double* b, int nc, const double* cs) {
  RunPairs<double*, double*>(L, nc, cs, {SplitMulMergePass, VECTOR_PASSES(SplitMulMerge)}, a, b);
  const int half = L >> 1;
  double* ac = a + half;
  double* bc = b + half;
  double pr, pi;
  Mul(ac[0], ac[1], bc[0], bc[1], pr, pi);
  bc[0] = pr;
  bc[1] = pi;
}

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMerge(int L, const double* k, double* b, int nc, const double* cs) {
  RunPairs<const double*, double*>(L, nc, cs, {KeptMulMergePass, VECTOR_PASSES(KeptMulMerge)}, k,
                                   b);
  const int half = L >> 1;
  const double* kc = k + half;
  double* bc = b + half;
  double pr, pi;
  Mul(kc[0], kc[1], bc[0], bc[1], pr, pi);
  bc[0] = pr;
  bc[1] = pi;
}

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKept(int L, double* a, double* k, int nc, const double* cs) {
  RunPairs<double*, double*>(
      L, nc, cs, {SplitMulMergeIntoKeptPass, VECTOR_PASSES(SplitMulMergeIntoKept)}, a, k);
  const int half = L >> 1;
  double* ac = a + half;
  double* kc = k + half;
  double pr, pi;
  Mul(ac[0], ac[1], kc[0], kc[1], pr, pi);
  kc[0] = pr;
  kc[1] = pi;
}

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpen(int L, double* a, double* b, int nc, const double* cs) {
  RunPairs<double*, double*>(L, nc, cs, {SplitMulOpenPass, VECTOR_PASSES(SplitMulOpen)}, a, b);
  const int half = L >> 1;
  double* ac = a + half;
  double* bc = b + half;
  double pr, pi;
  Mul(ac[0], ac[1], bc[0], bc[1], pr, pi);
  bc[0] = pr;
  bc[1] = pi;
}

// k: split spectrum, read only.  a: raw, split, left raw.  p: open product,
// receives p + k * a merged.
void KeptMulAddMerge(int L, const double* k, const double* a, double* p, int nc, const double* cs) {
  RunPairs<const double*, const double*, double*>(
      L, nc, cs, {KeptMulAddMergePass, VECTOR_PASSES(KeptMulAddMerge)}, k, a, p);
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
  RunPairs<double*>(L, nc, cs, {SplitSquareMergePass, VECTOR_PASSES(SplitSquareMerge)}, a);
  const int half = L >> 1;
  double* ac = a + half;
  double pr, pi;
  Sqr(ac[0], ac[1], pr, pi);
  ac[0] = pr;
  ac[1] = pi;
}

// k: split spectrum, receives its merged square.
void KeptSquareMerge(int L, double* k, int nc, const double* cs) {
  RunPairs<double*>(L, nc, cs, {KeptSquareMergePass, VECTOR_PASSES(KeptSquareMerge)}, k);
  const int half = L >> 1;
  double* kc = k + half;
  double pr, pi;
  Sqr(kc[0], kc[1], pr, pi);
  kc[0] = pr;
  kc[1] = pi;
}
