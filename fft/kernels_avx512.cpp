// The AVX-512 kernels: four points per register.  This file alone is compiled
// with AVX-512 (F and DQ) enabled; its code runs only when ActiveSimdLevel()
// selects it.  Strides too short for four points per row use the two-point
// form; the bit reversal is the AVX2 one.

// GCC 12's AVX-512 intrinsics start their results from a deliberately
// uninitialised register, which -Wmaybe-uninitialized reports inside the
// compiler's own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

#include "fft/fast_kernels.h"
#include "fft/kernels.h"
#include "fft/vectors_avx2.h"

namespace {

struct V4 {
  using R = __m512d;
  static constexpr int kPoints = 4;
  static R Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, R z) { _mm512_storeu_pd(p, z); }
  static R LoadStrided(const double* p, int step) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(V2::LoadStrided(p, step)),
                              V2::LoadStrided(p + 2 * step, step), 1);
  }
  static void StoreStrided(double* p, int step, R z) {
    V2::StoreStrided(p, step, _mm512_castpd512_pd256(z));
    V2::StoreStrided(p + 2 * step, step, _mm512_extractf64x4_pd(z, 1));
  }
  // w holds (c1, s1, c2, s2) of four consecutive blocks.
  static void LoadTwiddlePairs(const double* w, R* cs1, R* cs2) {
    const R b01 = _mm512_loadu_pd(w), b23 = _mm512_loadu_pd(w + 8);
    *cs1 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    *cs2 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
  }
  static R Set1(double x) { return _mm512_set1_pd(x); }
  static R Add(R a, R b) { return _mm512_add_pd(a, b); }
  static R Sub(R a, R b) { return _mm512_sub_pd(a, b); }
  static R Mul(R a, R b) { return _mm512_mul_pd(a, b); }
  static R Swap(R z) { return _mm512_permute_pd(z, 0x55); }
  static R NegRe(R z) {
    return _mm512_xor_pd(z, _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0));
  }
  static R NegIm(R z) {
    return _mm512_xor_pd(z, _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0));
  }
  static R DupRe(R z) { return _mm512_unpacklo_pd(z, z); }
  static R DupIm(R z) { return _mm512_unpackhi_pd(z, z); }
};

void Stage(int l, double* a, const double* w, int r0, int r1, int c0, int c1) {
  if (l == 2) {
    FirstStageRange<V4, V1>(a, w, r0, r1);
  } else if (l == 4) {
    StageRange<V2>(l, a, w, r0, r1, c0, c1);
  } else {
    StageRange<V4>(l, a, w, r0, r1, c0, c1);
  }
}

void Radix8(int l, double* a, const double* w, int c0, int c1, bool conj) {
  if (conj) {
    Radix8Final<V4, true>(l, a, w, c0, c1);
  } else {
    Radix8Final<V4, false>(l, a, w, c0, c1);
  }
}

void Radix4(int l, double* a, int c0, int c1, bool conj) {
  if (conj) {
    Radix4Final<V4, true>(l, a, c0, c1);
  } else {
    Radix4Final<V4, false>(l, a, c0, c1);
  }
}

void Radix2(int l, double* a, int c0, int c1, bool conj) {
  if (conj) {
    Radix2Final<V4, true>(l, a, c0, c1);
  } else {
    Radix2Final<V4, false>(l, a, c0, c1);
  }
}

void BitReverseRow(double* a, const std::int32_t* v, int k0, int g, bool conj) {
  Avx2Kernels().bit_reverse_row(a, v, k0, g, conj);
}

}  // namespace

const FftKernels& Avx512Kernels() {
  static const FftKernels kernels = {Stage, Radix8, Radix4, Radix2, BitReverseRow};
  return kernels;
}
