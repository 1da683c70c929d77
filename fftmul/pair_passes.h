// The pair passes written once over a lane set T, and the table that collects
// them (PairSet).  The plain passes are the lane of one double in plain C++
// (pairs_plain.cpp); the vector ones instantiate the same templates in the
// files compiled for their instruction sets.  T supplies the vector type V
// (with the compiler's elementwise + - *), its width W and:
//   Splat(x)                      every lane x;
//   Load(z, re, im)               elements e .. e + W - 1 from z = region + 2e,
//                                 lane j holding element e + j;
//   LoadDown(z, re, im)           elements e, e - 1, .., e - W + 1 from
//                                 z = region + 2e, lane j holding element e - j;
//   Store(z, re, im), StoreDown(z, re, im)  the inverse writes;
//   Cosines(nc, cs, ks, m, c, s)  c = cs[k], s = cs[nc - k] with k = (m + j) ks.
// Lane j of a step works on pair m + j: elements m + j and L/2 - m - j.  Every
// lane performs the same operations in the same order, without fusion, so
// every width gives the same bits.  A pass takes the pairs m = first,
// first + 1, .. in whole steps, stops before the first step that would reach
// last and returns the pair it stopped at.
#ifndef TESMORA_FFTMUL_PAIR_PASSES_H_
#define TESMORA_FFTMUL_PAIR_PASSES_H_

#include "fftmul/pair_kernels.h"

// Internal to each including file, which compiles it for its own instructions.
namespace pair_passes {
namespace {

template <class V>
inline void Split(V wr, V wi, V& ar, V& ai, V& br, V& bi) {
  const V xr = ar - br;
  const V xi = ai + bi;
  const V yr = wr * xr - wi * xi;
  const V yi = wr * xi + wi * xr;
  ar = ar - yr;
  ai = ai - yi;
  br = br + yr;
  bi = bi - yi;
}

// The merged pair: (er, ei) at m, (fr, fi) at L/2 - m.
template <class V>
inline void Merge(V wr, V wi, V pr, V pi, V qr, V qi, V& er, V& ei, V& fr, V& fi) {
  const V xr = pr - qr;
  const V xi = pi + qi;
  const V yr = wr * xr + wi * xi;
  const V yi = wr * xi - wi * xr;
  er = pr - yr;
  ei = pi - yi;
  fr = qr + yr;
  fi = qi - yi;
}

template <class V>
inline void Mul(V ar, V ai, V br, V bi, V& pr, V& pi) {
  pr = ar * br - ai * bi;
  pi = ar * bi + ai * br;
}

template <class T>
inline void Sqr(typename T::V ar, typename T::V ai, typename T::V& pr, typename T::V& pi) {
  pr = ar * ar - ai * ai;
  pi = (T::Splat(2.0) * ar) * ai;
}

// The weights of the pairs m .. m + W - 1: wr = 0.5 - cs[nc - k], wi = cs[k].
template <class T>
inline void Weights(int nc, const double* cs, int ks, int m, typename T::V& wr, typename T::V& wi) {
  typename T::V s;
  T::Cosines(nc, cs, ks, m, wi, s);
  wr = T::Splat(0.5) - s;
}

template <class T>
int SplitMulMerge(int L, int nc, const double* cs, int first, int last, double* a, double* b) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    V a0, a1, a2, a3;
    T::Load(am, a0, a1);
    T::LoadDown(aq, a2, a3);
    Split(wr, wi, a0, a1, a2, a3);
    T::Store(am, a0, a1);
    T::StoreDown(aq, a2, a3);
    V b0, b1, b2, b3;
    T::Load(bm, b0, b1);
    T::LoadDown(bq, b2, b3);
    Split(wr, wi, b0, b1, b2, b3);
    V pr, pi, qr, qi;
    Mul(a0, a1, b0, b1, pr, pi);
    Mul(a2, a3, b2, b3, qr, qi);
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(bm, er, ei);
    T::StoreDown(bq, fr, fi);
  }
  return m;
}

template <class T>
int KeptMulMerge(int L, int nc, const double* cs, int first, int last, const double* k, double* b) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    V k0, k1, k2, k3;
    T::Load(k + 2 * m, k0, k1);
    T::LoadDown(k + 2 * (half - m), k2, k3);
    V b0, b1, b2, b3;
    T::Load(bm, b0, b1);
    T::LoadDown(bq, b2, b3);
    Split(wr, wi, b0, b1, b2, b3);
    V pr, pi, qr, qi;
    Mul(k0, k1, b0, b1, pr, pi);
    Mul(k2, k3, b2, b3, qr, qi);
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(bm, er, ei);
    T::StoreDown(bq, fr, fi);
  }
  return m;
}

template <class T>
int SplitMulMergeIntoKept(int L, int nc, const double* cs, int first, int last, double* a,
                          double* k) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* km = k + 2 * m;
    double* kq = k + 2 * (half - m);
    V a0, a1, a2, a3;
    T::Load(am, a0, a1);
    T::LoadDown(aq, a2, a3);
    Split(wr, wi, a0, a1, a2, a3);
    T::Store(am, a0, a1);
    T::StoreDown(aq, a2, a3);
    V k0, k1, k2, k3;
    T::Load(km, k0, k1);
    T::LoadDown(kq, k2, k3);
    V pr, pi, qr, qi;
    Mul(a0, a1, k0, k1, pr, pi);
    Mul(a2, a3, k2, k3, qr, qi);
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(km, er, ei);
    T::StoreDown(kq, fr, fi);
  }
  return m;
}

template <class T>
int SplitMulOpen(int L, int nc, const double* cs, int first, int last, double* a, double* b) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    double* bm = b + 2 * m;
    double* bq = b + 2 * (half - m);
    V a0, a1, a2, a3;
    T::Load(am, a0, a1);
    T::LoadDown(aq, a2, a3);
    Split(wr, wi, a0, a1, a2, a3);
    T::Store(am, a0, a1);
    T::StoreDown(aq, a2, a3);
    V b0, b1, b2, b3;
    T::Load(bm, b0, b1);
    T::LoadDown(bq, b2, b3);
    Split(wr, wi, b0, b1, b2, b3);
    V pr, pi, qr, qi;
    Mul(a0, a1, b0, b1, pr, pi);
    Mul(a2, a3, b2, b3, qr, qi);
    T::Store(bm, pr, pi);
    T::StoreDown(bq, qr, qi);
  }
  return m;
}

template <class T>
int KeptMulAddMerge(int L, int nc, const double* cs, int first, int last, const double* k,
                    const double* a, double* p) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* pm = p + 2 * m;
    double* pq = p + 2 * (half - m);
    V k0, k1, k2, k3;
    T::Load(k + 2 * m, k0, k1);
    T::LoadDown(k + 2 * (half - m), k2, k3);
    V a0, a1, a2, a3;
    T::Load(a + 2 * m, a0, a1);
    T::LoadDown(a + 2 * (half - m), a2, a3);
    Split(wr, wi, a0, a1, a2, a3);
    V tr, ti, ur, ui;
    Mul(k0, k1, a0, a1, tr, ti);
    Mul(k2, k3, a2, a3, ur, ui);
    V p0, p1, p2, p3;
    T::Load(pm, p0, p1);
    T::LoadDown(pq, p2, p3);
    const V pr = tr + p0;
    const V pi = ti + p1;
    const V qr = ur + p2;
    const V qi = ui + p3;
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(pm, er, ei);
    T::StoreDown(pq, fr, fi);
  }
  return m;
}

template <class T>
int SplitSquareMerge(int L, int nc, const double* cs, int first, int last, double* a) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* am = a + 2 * m;
    double* aq = a + 2 * (half - m);
    V a0, a1, a2, a3;
    T::Load(am, a0, a1);
    T::LoadDown(aq, a2, a3);
    Split(wr, wi, a0, a1, a2, a3);
    V pr, pi, qr, qi;
    Sqr<T>(a0, a1, pr, pi);
    Sqr<T>(a2, a3, qr, qi);
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(am, er, ei);
    T::StoreDown(aq, fr, fi);
  }
  return m;
}

template <class T>
int KeptSquareMerge(int L, int nc, const double* cs, int first, int last, double* k) {
  using V = typename T::V;
  const int half = L >> 1;
  const int ks = 4 * nc / L;
  int m = first;
  for (; m + T::W <= last; m += T::W) {
    V wr, wi;
    Weights<T>(nc, cs, ks, m, wr, wi);
    double* km = k + 2 * m;
    double* kq = k + 2 * (half - m);
    V k0, k1, k2, k3;
    T::Load(km, k0, k1);
    T::LoadDown(kq, k2, k3);
    V pr, pi, qr, qi;
    Sqr<T>(k0, k1, pr, pi);
    Sqr<T>(k2, k3, qr, qi);
    V er, ei, fr, fi;
    Merge(wr, wi, pr, pi, qr, qi, er, ei, fr, fi);
    T::Store(km, er, ei);
    T::StoreDown(kq, fr, fi);
  }
  return m;
}

// The table of the passes over lane set T.
template <class T>
struct PairSet {
  static constexpr PairKernels kTable = {
      SplitMulMerge<T>,    KeptMulMerge<T>,     SplitMulMergeIntoKept<T>, SplitMulOpen<T>,
      KeptMulAddMerge<T>, SplitSquareMerge<T>, KeptSquareMerge<T>};
};

}  // namespace
}  // namespace pair_passes

#endif  // TESMORA_FFTMUL_PAIR_PASSES_H_
