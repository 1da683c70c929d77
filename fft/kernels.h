// The transform kernels, written once over a lane type V that holds
// V::kPoints complex points (interleaved re, im), and the table that collects
// them (KernelSet, kernel_set.h).  The plain path is the lane of one point in plain C++
// (kernels_plain.cpp); the vector paths instantiate the same templates in the
// files compiled for their instruction sets (kernels_avx2.cpp,
// kernels_avx512.cpp).  Each of those files defines its lane types in an
// unnamed namespace, so every instantiation stays private to the file and to
// its instruction set.
//
// Every lane performs the same operations in the same order, without fusion,
// so every level rounds exactly as the plain one.  The vector lanes only
// change which independent butterflies share an instruction: adjacent columns
// of one block (which share the block's twiddles), or, in the stage of stride
// 2, adjacent blocks (whose twiddles are derived lane by lane by the same
// recurrences).
//
// The lanes of more than one point extend the base lane of their instruction
// set (lanes.h), whose doubles they read as (re, im) pairs.

#ifndef TESMORA_FFT_KERNELS_H_
#define TESMORA_FFT_KERNELS_H_

#include <concepts>
#include <cstdint>

namespace tesmora {

// A lane of kPoints complex points in a register R.  Load, Store: kPoints
// consecutive points; Gather, Scatter: the points at p + i step (doubles);
// LoadPairs, StorePairs: the two adjacent points at each of those, first and
// second; Set1, Add, Sub, Mul on every double; Swap (re <-> im of every point);
// NegRe, NegIm (exact sign flips of one part); DupRe, DupIm ((re, re) and
// (im, im)).  A lane of more than one point also provides Half (the lane of
// half as many points, which takes strides too short for it); LoadBlocks,
// StoreBlocks (the eight points of kPoints consecutive 16-double blocks, point
// q of every block in register q); LoadTwiddlePairs (the (c1, s1) and (c2, s2)
// pairs of kPoints consecutive blocks, one block per point); StoreBlocksAt and
// LoadTwiddlePairsOf (the same for blocks at kPoints addresses of their own).
template <class V>
concept PointLane = requires(typename V::R z, typename V::R* r, const double* p, double* q,
                             double x, long step) {
  { V::kPoints } -> std::convertible_to<int>;
  { V::Load(p) } -> std::same_as<typename V::R>;
  V::Store(q, z);
  { V::Gather(p, step) } -> std::same_as<typename V::R>;
  V::Scatter(q, step, z);
  V::LoadPairs(p, step, r, r);
  V::StorePairs(q, step, z, z);
  { V::Set1(x) } -> std::same_as<typename V::R>;
  { V::Add(z, z) } -> std::same_as<typename V::R>;
  { V::Sub(z, z) } -> std::same_as<typename V::R>;
  { V::Mul(z, z) } -> std::same_as<typename V::R>;
  { V::Swap(z) } -> std::same_as<typename V::R>;
  { V::NegRe(z) } -> std::same_as<typename V::R>;
  { V::NegIm(z) } -> std::same_as<typename V::R>;
  { V::DupRe(z) } -> std::same_as<typename V::R>;
  { V::DupIm(z) } -> std::same_as<typename V::R>;
} && (V::kPoints == 1 || requires(typename V::R* r, const double* p, double* q,
                                  const double* const* ps, double* const* qs) {
  typename V::Half;
  V::LoadBlocks(p, r);
  V::StoreBlocks(q, r);
  V::LoadTwiddlePairs(p, r, r);
  V::StoreBlocksAt(qs, r);
  V::LoadTwiddlePairsOf(ps, r, r);
});

// (x.re - y.re, x.im + y.im) and (x.re + y.re, x.im - y.im): adding a
// negated part is subtracting it.  A lane may provide them as SubAdd and
// AddSub in one instruction that rounds the same.
template <class V>
inline typename V::R SubAdd(typename V::R x, typename V::R y) {
  if constexpr (requires { V::SubAdd(x, y); }) {
    return V::SubAdd(x, y);
  } else {
    return V::Add(x, V::NegRe(y));
  }
}
template <class V>
inline typename V::R AddSub(typename V::R x, typename V::R y) {
  if constexpr (requires { V::AddSub(x, y); }) {
    return V::AddSub(x, y);
  } else {
    return V::Add(x, V::NegIm(y));
  }
}

// a + i*b, a - i*b, i*z.
template <class V>
inline typename V::R AddI(typename V::R a, typename V::R b) {
  return SubAdd<V>(a, V::Swap(b));
}
template <class V>
inline typename V::R SubI(typename V::R a, typename V::R b) {
  return AddSub<V>(a, V::Swap(b));
}
template <class V>
inline typename V::R MulI(typename V::R z) {
  return V::NegRe(V::Swap(z));
}

// A unit complex number (c, s) as (c, c) and (-s, s) in every point.
template <class V>
struct Tw {
  typename V::R cc;
  typename V::R ss;
};
template <class V>
inline Tw<V> MakeTw(typename V::R c, typename V::R s) {
  return {c, V::NegRe(s)};
}
template <class V>
inline Tw<V> MakeTw(double c, double s) {
  return MakeTw<V>(V::Set1(c), V::Set1(s));
}
// z * (c, s) = (c*z.re + (-s)*z.im, c*z.im + s*z.re).
template <class V>
inline typename V::R Rotate(typename V::R z, const Tw<V>& t) {
  return V::Add(V::Mul(t.cc, z), V::Mul(t.ss, V::Swap(z)));
}
// z * exp(i pi/4) = (kappa*(z.re + (-z.im)), kappa*(z.im + z.re)): one swap
// gives both sums (a sum rounds the same in either order).
template <class V>
inline typename V::R RotateEighth(typename V::R z, typename V::R kappa) {
  return V::Mul(kappa, SubAdd<V>(z, V::Swap(z)));
}
template <class V, bool kConj>
inline typename V::R MaybeConj(typename V::R z) {
  if constexpr (kConj) {
    return V::NegIm(z);
  } else {
    return z;
  }
}

// The radix-4 butterfly: y0 = (x0 + x1) + (x2 + x3), y1 = (x0 - x1) + i(x2 - x3),
// y2 = (x0 + x1) - (x2 + x3), y3 = (x0 - x1) - i(x2 - x3).
template <class V>
inline void FourPoint(typename V::R x0, typename V::R x1, typename V::R x2, typename V::R x3,
                      typename V::R y[4]) {
  using R = typename V::R;
  const R p01 = V::Add(x0, x1), m01 = V::Sub(x0, x1);
  const R p23 = V::Add(x2, x3), m23 = V::Sub(x2, x3);
  y[0] = V::Add(p01, p23);
  y[1] = AddI<V>(m01, m23);
  y[2] = V::Sub(p01, p23);
  y[3] = SubI<V>(m01, m23);
}

// The eight outputs of the 8-point transform before the block's twiddles.
template <class V>
inline void EightPoint(const typename V::R x[8], typename V::R kappa, typename V::R y[8]) {
  using R = typename V::R;
  R a[4], b[4];
  FourPoint<V>(x[0], x[1], x[2], x[3], a);
  FourPoint<V>(x[4], x[5], x[6], x[7], b);
  const R A0 = a[0], A1 = a[1], A2 = a[2], A3 = a[3];
  const R B0 = b[0], B1 = b[1], B2 = b[2], B3 = b[3];
  const R B1r = RotateEighth<V>(B1, kappa), B3r = RotateEighth<V>(B3, kappa);
  y[0] = V::Add(A0, B0);
  y[1] = V::Add(A1, B1r);
  y[2] = AddI<V>(A2, B2);
  y[3] = AddI<V>(A3, B3r);
  y[4] = V::Sub(A0, B0);
  y[5] = V::Sub(A1, B1r);
  y[6] = SubI<V>(A2, B2);
  y[7] = SubI<V>(A3, B3r);
}

// Block 1 (theta = pi/8): quarter-turn identities with E = exp(i pi/8), F = exp(3i pi/8).
template <class V>
inline void EightPointBlock1(const typename V::R x[8], const Tw<V>& E, const Tw<V>& F,
                             typename V::R kappa, typename V::R y[8]) {
  using R = typename V::R;
  R a[4], b[4];
  FourPoint<V>(x[0], x[1], x[2], x[3], a);
  FourPoint<V>(x[4], x[5], x[6], x[7], b);
  const R A0 = a[0], A1 = a[1], A2 = a[2], A3 = a[3];
  const R B0 = b[0], B1 = b[1], B2 = b[2], B3 = b[3];
  const R EA1 = Rotate<V>(A1, E), FB1 = Rotate<V>(B1, F);
  const R FA3 = Rotate<V>(A3, F), EB3 = Rotate<V>(B3, E);
  y[0] = V::Add(A0, B0);
  y[1] = V::Add(EA1, FB1);
  y[2] = RotateEighth<V>(AddI<V>(A2, B2), kappa);
  y[3] = V::Sub(FA3, EB3);
  y[4] = MulI<V>(V::Sub(A0, B0));
  y[5] = MulI<V>(V::Sub(EA1, FB1));
  y[6] = RotateEighth<V>(MulI<V>(SubI<V>(A2, B2)), kappa);
  y[7] = MulI<V>(V::Add(FA3, EB3));
}

// The seven powers exp(i f theta) of a block from exp(i theta) = (c1, s1) and
// exp(2i theta) = (c2, s2), by the angle-sum recurrences of the plain path;
// the arguments may be scalars broadcast or one block per point.  The sines
// are carried as (-s, s) from the start, the form Rotate takes: every cosine
// is made from cosines and products of two sines, every sine from a cosine
// times a sine less a sine, and rounding to nearest commutes with negation,
// so each lane holds the value of the plain recurrence or its exact negative.
template <class V>
inline void DeriveTw(typename V::R c1, typename V::R s1, typename V::R c2, typename V::R s2,
                     Tw<V> tw[8]) {
  using R = typename V::R;
  const R two = V::Set1(2.0);
  const R n1 = V::NegRe(s1), n2 = V::NegRe(s2);
  const R t = V::Mul(two, n2);
  const R c3 = V::Sub(c1, V::Mul(t, n1)), n3 = V::Sub(V::Mul(t, c1), n1);
  const R c4 = V::Sub(V::Set1(1.0), V::Mul(t, n2)), n4 = V::Mul(t, c2);
  const R u = V::Mul(two, n4);
  const R c5 = V::Sub(c3, V::Mul(u, n1)), n5 = V::Sub(V::Mul(u, c1), n3);
  const R c6 = V::Sub(c2, V::Mul(u, n2)), n6 = V::Sub(V::Mul(u, c2), n2);
  const R c7 = V::Sub(c1, V::Mul(u, n3)), n7 = V::Sub(V::Mul(u, c3), n1);
  tw[1] = {c1, n1};
  tw[2] = {c2, n2};
  tw[3] = {c3, n3};
  tw[4] = {c4, n4};
  tw[5] = {c5, n5};
  tw[6] = {c6, n6};
  tw[7] = {c7, n7};
}

// The eight points x + q l of a column, conjugated when kConjIn.
template <class V, bool kConjIn = false>
inline void LoadColumn(const double* x, int l, typename V::R in[8]) {
  for (int q = 0; q < 8; ++q) in[q] = MaybeConj<V, kConjIn>(V::Load(x + q * l));
}

// Radix-8 stage of stride l over block r, which starts at base, columns
// j = c0, c0 + 2, .., c1 - 2, its points conjugated first when kConjIn.
// Requires c0, c1 multiples of 2 * V::kPoints, or 0 and l; strides below
// 2 * V::kPoints go to V::Half.
template <class V, bool kConjIn = false>
[[gnu::always_inline]] inline void StageBlock(int l, double* base, const double* w, int r, int c0,
                                              int c1) {
  if constexpr (V::kPoints > 1) {
    if (l < 2 * V::kPoints) {
      return StageBlock<typename V::Half, kConjIn>(l, base, w, r, c0, c1);
    }
  }
  using R = typename V::R;
  constexpr int kStep = 2 * V::kPoints;
  const R kappa = V::Set1(w[2]);
  R in[8], y[8];
  if (r == 0) {
    for (int j = c0; j < c1; j += kStep) {
      LoadColumn<V, kConjIn>(base + j, l, in);
      EightPoint<V>(in, kappa, y);
      for (int q = 0; q < 8; ++q) V::Store(base + j + q * l, y[q]);
    }
  } else if (r == 1) {
    const Tw<V> E = MakeTw<V>(w[4], w[5]), F = MakeTw<V>(w[5], w[4]);
    for (int j = c0; j < c1; j += kStep) {
      LoadColumn<V, kConjIn>(base + j, l, in);
      EightPointBlock1<V>(in, E, F, kappa, y);
      for (int q = 0; q < 8; ++q) V::Store(base + j + q * l, y[q]);
    }
  } else {
    const double* wr = w + 4 * r;
    Tw<V> tw[8];
    DeriveTw<V>(V::Set1(wr[0]), V::Set1(wr[1]), V::Set1(wr[2]), V::Set1(wr[3]), tw);
    for (int j = c0; j < c1; j += kStep) {
      LoadColumn<V, kConjIn>(base + j, l, in);
      EightPoint<V>(in, kappa, y);
      V::Store(base + j, y[0]);
      for (int q = 1; q < 8; ++q) V::Store(base + j + q * l, Rotate<V>(y[q], tw[q]));
    }
  }
}

// Radix-8 stage of stride l over blocks r0 .. r1 - 1 (block r at 8l*r), columns
// j = c0, c0 + 2, .., c1 - 2 of each block.  Requires c0, c1 multiples of
// 2 * V::kPoints, or 0 and l.
template <class V, bool kConjIn = false>
void StageRange(int l, double* a, const double* w, int r0, int r1, int c0, int c1) {
  for (int r = r0; r < r1; ++r) {
    StageBlock<V, kConjIn>(l, a + static_cast<long>(8 * l) * r, w, r, c0, c1);
  }
}

// Radix-8 stage of stride 2 over the blocks r0 .. r1 - 1 (block r: doubles
// 16r .. 16r + 15), V::kPoints > 1 blocks per instruction from block 2 on;
// the blocks before a group boundary and after the last whole group go
// through the narrower lanes.  kConjIn conjugates the points first.
template <class V, bool kConjIn = false>
void FirstStageRange(double* a, const double* w, int r0, int r1) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  int r = r0;
  while (r < r1 && (r < 2 || r % P != 0)) {
    StageRange<V, kConjIn>(2, a, w, r, r + 1, 0, 2);
    ++r;
  }
  const R kappa = V::Set1(w[2]);
  for (; r + P <= r1; r += P) {
    double* base = a + 16 * static_cast<long>(r);
    R in[8], y[8];
    V::LoadBlocks(base, in);
    for (int q = 0; q < 8; ++q) in[q] = MaybeConj<V, kConjIn>(in[q]);
    R cs1, cs2;
    V::LoadTwiddlePairs(w + 4 * r, &cs1, &cs2);
    Tw<V> tw[8];
    DeriveTw<V>(V::DupRe(cs1), V::DupIm(cs1), V::DupRe(cs2), V::DupIm(cs2), tw);
    EightPoint<V>(in, kappa, y);
    for (int q = 1; q < 8; ++q) y[q] = Rotate<V>(y[q], tw[q]);
    V::StoreBlocks(base, y);
  }
  for (; r < r1; ++r) StageRange<V, kConjIn>(2, a, w, r, r + 1, 0, 2);
}

// The final passes over columns c0 .. c1 - 2 of stride l (no twiddles); kConj
// stores conjugates.  Requires c0, c1 multiples of 2 * V::kPoints, or 0 and
// l; strides below 2 * V::kPoints go to V::Half.
template <class V, bool kConj>
void Radix8Final(int l, double* a, const double* w, int c0, int c1) {
  if constexpr (V::kPoints > 1) {
    if (l < 2 * V::kPoints) return Radix8Final<typename V::Half, kConj>(l, a, w, c0, c1);
  }
  using R = typename V::R;
  const R kappa = V::Set1(w[2]);
  for (int j = c0; j < c1; j += 2 * V::kPoints) {
    R in[8], y[8];
    LoadColumn<V>(a + j, l, in);
    EightPoint<V>(in, kappa, y);
    for (int q = 0; q < 8; ++q) V::Store(a + j + q * l, MaybeConj<V, kConj>(y[q]));
  }
}

template <class V, bool kConj>
void Radix4Final(int l, double* a, int c0, int c1) {
  if constexpr (V::kPoints > 1) {
    if (l < 2 * V::kPoints) return Radix4Final<typename V::Half, kConj>(l, a, c0, c1);
  }
  using R = typename V::R;
  for (int j = c0; j < c1; j += 2 * V::kPoints) {
    double* x = a + j;
    R y[4];
    FourPoint<V>(V::Load(x), V::Load(x + l), V::Load(x + 2 * l), V::Load(x + 3 * l), y);
    for (int q = 0; q < 4; ++q) V::Store(x + q * l, MaybeConj<V, kConj>(y[q]));
  }
}

template <class V, bool kConj>
void Radix2Final(int l, double* a, int c0, int c1) {
  if constexpr (V::kPoints > 1) {
    if (l < 2 * V::kPoints) return Radix2Final<typename V::Half, kConj>(l, a, c0, c1);
  }
  using R = typename V::R;
  for (int j = c0; j < c1; j += 2 * V::kPoints) {
    const R x0 = V::Load(a + j), x1 = V::Load(a + j + l);
    V::Store(a + j, MaybeConj<V, kConj>(V::Add(x0, x1)));
    V::Store(a + j + l, MaybeConj<V, kConj>(V::Sub(x0, x1)));
  }
}

}  // namespace tesmora

#endif  // TESMORA_FFT_KERNELS_H_
