// Radix-8 butterfly stages and the final passes of both transform directions.
//
// Every named intermediate below is a double; no operation is fused, so each
// sum, difference and product rounds exactly where it is written.
#include "fft/stages.h"

#include "fft/fast_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Complex arithmetic of the butterflies.  Both forms round every lane exactly
// as the plain formulas of the portable form.
#if defined(__SSE2__)

// A complex number as one SSE2 register, real part in the low lane.
struct Complex {
  __m128d v;
};

inline Complex Load(const double* p) { return {_mm_loadu_pd(p)}; }
inline void Store(double* p, Complex z) { _mm_storeu_pd(p, z.v); }
// Stores z or its conjugate; the negation is exact, so a conjugating pass gives
// bit for bit the conjugate of its plain counterpart.
template <bool kConj>
inline void Put(double* p, Complex z) {
  if constexpr (kConj) z.v = _mm_xor_pd(z.v, _mm_set_pd(-0.0, 0.0));
  _mm_storeu_pd(p, z.v);
}

// (z.im, z.re)
inline __m128d Swap(__m128d z) { return _mm_shuffle_pd(z, z, 1); }
// (-z.re, z.im) and (z.re, -z.im); exact sign flips.
inline __m128d NegRe(__m128d z) { return _mm_xor_pd(z, _mm_set_pd(0.0, -0.0)); }
inline __m128d NegIm(__m128d z) { return _mm_xor_pd(z, _mm_set_pd(-0.0, 0.0)); }

inline Complex Add(Complex a, Complex b) { return {_mm_add_pd(a.v, b.v)}; }
inline Complex Sub(Complex a, Complex b) { return {_mm_sub_pd(a.v, b.v)}; }
// a + i*b = (a.re - b.im, a.im + b.re) and a - i*b = (a.re + b.im, a.im - b.re):
// adding a negated lane is subtracting it.
inline Complex AddI(Complex a, Complex b) { return {_mm_add_pd(a.v, NegRe(Swap(b.v)))}; }
inline Complex SubI(Complex a, Complex b) { return {_mm_add_pd(a.v, NegIm(Swap(b.v)))}; }
// i*z = (-z.im, z.re).
inline Complex MulI(Complex z) { return {NegRe(Swap(z.v))}; }
// A unit complex number (c, s) = (cos phi, sin phi) held ready for rotations:
// (c, c) and (-s, s).
struct Twiddle {
  __m128d cc;
  __m128d ss;
};
inline Twiddle MakeTwiddle(double c, double s) { return {_mm_set1_pd(c), _mm_set_pd(s, -s)}; }
// z * (c, s) = (c*z.re - s*z.im, c*z.im + s*z.re); c*z.re + (-s)*z.im rounds
// exactly as c*z.re - s*z.im.
inline Complex Rotate(Complex z, Twiddle t) {
  return {_mm_add_pd(_mm_mul_pd(t.cc, z.v), _mm_mul_pd(t.ss, Swap(z.v)))};
}
// z * exp(i pi/4) = (kappa*(z.re - z.im), kappa*(z.re + z.im)), kappa == cos(pi/4).
inline Complex RotateEighth(Complex z, double kappa) {
  const __m128d re = _mm_unpacklo_pd(z.v, z.v);
  const __m128d im = NegRe(_mm_unpackhi_pd(z.v, z.v));
  return {_mm_mul_pd(_mm_set1_pd(kappa), _mm_add_pd(re, im))};
}

#else  // portable form

struct Complex {
  double re;
  double im;
};

inline Complex Load(const double* p) { return {p[0], p[1]}; }
inline void Store(double* p, Complex z) {
  p[0] = z.re;
  p[1] = z.im;
}
// Stores z or its conjugate; the negation is exact, so a conjugating pass gives
// bit for bit the conjugate of its plain counterpart.
template <bool kConj>
inline void Put(double* p, Complex z) {
  p[0] = z.re;
  p[1] = kConj ? -z.im : z.im;
}

inline Complex Add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex Sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
// a + i*b and a - i*b.
inline Complex AddI(Complex a, Complex b) { return {a.re - b.im, a.im + b.re}; }
inline Complex SubI(Complex a, Complex b) { return {a.re + b.im, a.im - b.re}; }
// i*z.
inline Complex MulI(Complex z) { return {-z.im, z.re}; }
// A unit complex number (c, s) = (cos phi, sin phi).
struct Twiddle {
  double c;
  double s;
};
inline Twiddle MakeTwiddle(double c, double s) { return {c, s}; }
// z * (c, s).
inline Complex Rotate(Complex z, Twiddle t) {
  return {t.c * z.re - t.s * z.im, t.c * z.im + t.s * z.re};
}
// z * exp(i pi/4), kappa == cos(pi/4).
inline Complex RotateEighth(Complex z, double kappa) {
  return {kappa * (z.re - z.im), kappa * (z.re + z.im)};
}

#endif

// ---------------------------------------------------------------------------
// The radix-8 butterfly.  Eight points x_q at x + q*l (q = 0..7) become
//   y_f = exp(i f theta) * sum_q x_q * omega^(r3(q) f),  omega = exp(i pi/4),
// r3 the 3-bit reversal, theta the angle of the block the butterfly lies in.
// The 8-point transform is two radix-4 halves (A from x_0..x_3, B from x_4..x_7)
// joined by a radix-2 step; the block's twiddle powers rotate the outputs.

// Powers exp(i f theta) = (cos f*theta, sin f*theta), f = 1..7, of one block.
struct BlockTwiddles {
  Twiddle f[8];
};

// Derives the seven powers of a block's twiddle from exp(i theta) and exp(2i theta)
// by angle-sum recurrences.
inline BlockTwiddles DeriveTwiddles(const double* w4r) {
  const double c1 = w4r[0], s1 = w4r[1];
  const double c2 = w4r[2], s2 = w4r[3];
  const double t = 2.0 * s2;
  const double c3 = c1 - t * s1, s3 = t * c1 - s1;
  const double c4 = 1.0 - t * s2, s4 = t * c2;
  const double u = 2.0 * s4;
  const double c5 = c3 - u * s1, s5 = u * c1 - s3;
  const double c6 = c2 - u * s2, s6 = u * c2 - s2;
  const double c7 = c1 - u * s3, s7 = u * c3 - s1;
  BlockTwiddles tw;
  tw.f[0] = MakeTwiddle(1.0, 0.0);
  tw.f[1] = MakeTwiddle(c1, s1);
  tw.f[2] = MakeTwiddle(c2, s2);
  tw.f[3] = MakeTwiddle(c3, s3);
  tw.f[4] = MakeTwiddle(c4, s4);
  tw.f[5] = MakeTwiddle(c5, s5);
  tw.f[6] = MakeTwiddle(c6, s6);
  tw.f[7] = MakeTwiddle(c7, s7);
  return tw;
}

// The two radix-4 halves of the 8-point transform.
struct Halves {
  Complex A0, A1, A2, A3;
  Complex B0, B1, B2, B3;
};

inline Halves Radix4Halves(const double* x, int l) {
  const Complex x0 = Load(x), x1 = Load(x + l), x2 = Load(x + 2 * l), x3 = Load(x + 3 * l);
  const Complex x4 = Load(x + 4 * l), x5 = Load(x + 5 * l), x6 = Load(x + 6 * l),
                x7 = Load(x + 7 * l);
  const Complex p01 = Add(x0, x1), m01 = Sub(x0, x1);
  const Complex p23 = Add(x2, x3), m23 = Sub(x2, x3);
  const Complex p45 = Add(x4, x5), m45 = Sub(x4, x5);
  const Complex p67 = Add(x6, x7), m67 = Sub(x6, x7);
  Halves h;
  h.A0 = Add(p01, p23);
  h.A2 = Sub(p01, p23);
  h.A1 = AddI(m01, m23);
  h.A3 = SubI(m01, m23);
  h.B0 = Add(p45, p67);
  h.B2 = Sub(p45, p67);
  h.B1 = AddI(m45, m67);
  h.B3 = SubI(m45, m67);
  return h;
}

// Block 0 (theta = 0): the plain 8-point transform; kConj stores conjugates.
template <bool kConj>
inline void ButterflyBlock0(double* x, int l, double kappa) {
  const Halves h = Radix4Halves(x, l);
  const Complex B1r = RotateEighth(h.B1, kappa);
  const Complex B3r = RotateEighth(h.B3, kappa);
  Put<kConj>(x, Add(h.A0, h.B0));
  Put<kConj>(x + l, Add(h.A1, B1r));
  Put<kConj>(x + 2 * l, AddI(h.A2, h.B2));
  Put<kConj>(x + 3 * l, AddI(h.A3, B3r));
  Put<kConj>(x + 4 * l, Sub(h.A0, h.B0));
  Put<kConj>(x + 5 * l, Sub(h.A1, B1r));
  Put<kConj>(x + 6 * l, SubI(h.A2, h.B2));
  Put<kConj>(x + 7 * l, SubI(h.A3, B3r));
}

// Block 1 (theta = pi/8): the twiddles folded into quarter-turn identities with
// E = exp(i pi/8) = (c1, s1) and F = exp(3i pi/8) = (s1, c1).
inline void ButterflyBlock1(double* x, int l, Twiddle E, Twiddle F, double kappa) {
  const Halves h = Radix4Halves(x, l);
  const Complex EA1 = Rotate(h.A1, E), FB1 = Rotate(h.B1, F);
  const Complex FA3 = Rotate(h.A3, F), EB3 = Rotate(h.B3, E);
  Store(x, Add(h.A0, h.B0));
  Store(x + l, Add(EA1, FB1));
  Store(x + 2 * l, RotateEighth(AddI(h.A2, h.B2), kappa));
  Store(x + 3 * l, Sub(FA3, EB3));
  Store(x + 4 * l, MulI(Sub(h.A0, h.B0)));
  Store(x + 5 * l, MulI(Sub(EA1, FB1)));
  Store(x + 6 * l, RotateEighth(MulI(SubI(h.A2, h.B2)), kappa));
  Store(x + 7 * l, MulI(Add(FA3, EB3)));
}

// Blocks r >= 2: the 8-point transform, then output f rotated by exp(i f theta).
inline void ButterflyGeneral(double* x, int l, const BlockTwiddles& t, double kappa) {
  const Halves h = Radix4Halves(x, l);
  const Complex B1r = RotateEighth(h.B1, kappa);
  const Complex B3r = RotateEighth(h.B3, kappa);
  const Complex y1 = Add(h.A1, B1r), y2 = AddI(h.A2, h.B2), y3 = AddI(h.A3, B3r);
  const Complex y4 = Sub(h.A0, h.B0), y5 = Sub(h.A1, B1r), y6 = SubI(h.A2, h.B2),
                y7 = SubI(h.A3, B3r);
  Store(x, Add(h.A0, h.B0));
  Store(x + l, Rotate(y1, t.f[1]));
  Store(x + 2 * l, Rotate(y2, t.f[2]));
  Store(x + 3 * l, Rotate(y3, t.f[3]));
  Store(x + 4 * l, Rotate(y4, t.f[4]));
  Store(x + 5 * l, Rotate(y5, t.f[5]));
  Store(x + 6 * l, Rotate(y6, t.f[6]));
  Store(x + 7 * l, Rotate(y7, t.f[7]));
}

// One radix-8 stage of stride l: block r covers doubles 8l*r .. 8l*r + 8l - 1 and
// holds l/2 butterflies that share the block's twiddle.
inline void Radix8Stage(int n, int l, double* a, const double* w) {
  const double kappa = w[2];
  const int block = 8 * l;
  for (int j = 0; j < l; j += 2) ButterflyBlock0<false>(a + j, l, kappa);
  if (block < n) {
    const Twiddle E = MakeTwiddle(w[4], w[5]), F = MakeTwiddle(w[5], w[4]);
    for (int j = block; j < block + l; j += 2) ButterflyBlock1(a + j, l, E, F, kappa);
  }
  for (int r = 2, start = 2 * block; start < n; ++r, start += block) {
    const BlockTwiddles t = DeriveTwiddles(w + 4 * r);
    for (int j = start; j < start + l; j += 2) ButterflyGeneral(a + j, l, t, kappa);
  }
}

// Final radix-4 pass of stride l (no twiddles); kConj stores conjugates.
template <bool kConj>
void Radix4Pass(int l, double* a) {
  for (int j = 0; j < l; j += 2) {
    double* x = a + j;
    const Complex x0 = Load(x), x1 = Load(x + l), x2 = Load(x + 2 * l), x3 = Load(x + 3 * l);
    const Complex p01 = Add(x0, x1), m01 = Sub(x0, x1);
    const Complex p23 = Add(x2, x3), m23 = Sub(x2, x3);
    Put<kConj>(x, Add(p01, p23));
    Put<kConj>(x + l, AddI(m01, m23));
    Put<kConj>(x + 2 * l, Sub(p01, p23));
    Put<kConj>(x + 3 * l, SubI(m01, m23));
  }
}

// Final radix-2 pass of stride l; kConj stores conjugates.
template <bool kConj>
void Radix2Pass(int l, double* a) {
  for (int j = 0; j < l; j += 2) {
    const Complex x0 = Load(a + j), x1 = Load(a + j + l);
    Put<kConj>(a + j, Add(x0, x1));
    Put<kConj>(a + j + l, Sub(x0, x1));
  }
}

// The plain path: every stage breadth first, on the calling thread.
void PlainForwardStages(int n, double* a, const double* w) {
  int l = 2;
  if (n >= 16) {
    Radix8Stage(n, 2, a, w);
    for (l = 16; 8 * l <= n; l *= 8) Radix8Stage(n, l, a, w);
  }
  if (n > 2 * l) {
    Radix4Pass<false>(l, a);
  } else if (n == 2 * l) {
    Radix2Pass<false>(l, a);
  }
}

void PlainBackwardStages(int n, double* a, const double* w) {
  int l = 2;
  if (n > 16) {
    Radix8Stage(n, 2, a, w);
    for (l = 16; 8 * l < n; l *= 8) Radix8Stage(n, l, a, w);
  }
  if (n > 4 * l) {
    const double kappa = w[2];
    for (int j = 0; j < l; j += 2) ButterflyBlock0<true>(a + j, l, kappa);
  } else if (n == 4 * l) {
    Radix4Pass<true>(l, a);
  } else {
    Radix2Pass<true>(l, a);
  }
}

// Transforms shorter than this many doubles always take the plain path.
constexpr int kFastMin = 32;

}  // namespace

// Requires n >= 16.  The radix-8 stage of stride 2.
void FftFirstStage(int n, double* a, const double* w) { FftMiddleStage(n, 2, a, w); }

// Requires l >= 2 a power of two, 8l <= n.
void FftMiddleStage(int n, int l, double* a, const double* w) {
  if (const FftKernels* k = ActiveKernels()) {
    FastStage(*k, n, l, a, w);
  } else {
    Radix8Stage(n, l, a, w);
  }
}

// Requires n >= 4, a in bit-reversed order.  Radix-8 stages of stride 2, 16, ..
// while they fit, then a radix-4 or radix-2 pass for the remaining index bits.
void FftForwardStages(int n, double* a, const double* w) {
  const FftKernels* k = n >= kFastMin ? ActiveKernels() : nullptr;
  if (k != nullptr) {
    FastForwardStages(*k, n, a, w);
  } else {
    PlainForwardStages(n, a, w);
  }
}

// Requires n >= 4, a conjugated and bit-reversed.  As FftForwardStages, but the
// last pass is always a conjugating one (radix 8, 4 or 2), so the result is the
// exact conjugate of the forward passes.
void FftBackwardStages(int n, double* a, const double* w) {
  const FftKernels* k = n >= kFastMin ? ActiveKernels() : nullptr;
  if (k != nullptr) {
    FastBackwardStages(*k, n, a, w);
  } else {
    PlainBackwardStages(n, a, w);
  }
}
