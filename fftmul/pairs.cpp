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
#include "fftmul/pairs.h"

namespace {

// Weights of pair m, walked with k = m * ks.
class Weights {
 public:
  Weights(int L, int nc, const double* cs) : nc_(nc), ks_(4 * nc / L), cs_(cs) {}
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
  int k_ = 0;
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

}  // namespace

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMerge(int L, double* a, double* b, int nc, const double* cs) {
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  double* ac = a + half;
  double* bc = b + half;
  double pr, pi;
  Mul(ac[0], ac[1], bc[0], bc[1], pr, pi);
  bc[0] = pr;
  bc[1] = pi;
}

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMerge(int L, const double* k, double* b, int nc, const double* cs) {
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  const double* kc = k + half;
  double* bc = b + half;
  double pr, pi;
  Mul(kc[0], kc[1], bc[0], bc[1], pr, pi);
  bc[0] = pr;
  bc[1] = pi;
}

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKept(int L, double* a, double* k, int nc, const double* cs) {
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  double* ac = a + half;
  double* kc = k + half;
  double pr, pi;
  Mul(ac[0], ac[1], kc[0], kc[1], pr, pi);
  kc[0] = pr;
  kc[1] = pi;
}

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpen(int L, double* a, double* b, int nc, const double* cs) {
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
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
  double* ac = a + half;
  double pr, pi;
  Sqr(ac[0], ac[1], pr, pi);
  ac[0] = pr;
  ac[1] = pi;
}

// k: split spectrum, receives its merged square.
void KeptSquareMerge(int L, double* k, int nc, const double* cs) {
  const int half = L >> 1;
  const int quarter = L >> 2;
  Weights w(L, nc, cs);
  for (int m = 1; m < quarter; ++m) {
    w.Next();
    double* km = k + 2 * m;
    double* kq = k + 2 * (half - m);
    double pr, pi, qr, qi;
    Sqr(km[0], km[1], pr, pi);
    Sqr(kq[0], kq[1], qr, qi);
    Merge(w.wr, w.wi, pr, pi, qr, qi, km, kq);
  }
  double* kc = k + half;
  double pr, pi;
  Sqr(kc[0], kc[1], pr, pi);
  kc[0] = pr;
  kc[1] = pi;
}
