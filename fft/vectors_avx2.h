// The lanes of one and two points per register for the kernels of kernels.h;
// included only by files compiled with AVX2 and FMA (or more) enabled.
#ifndef TESMORA_FFT_VECTORS_AVX2_H_
#define TESMORA_FFT_VECTORS_AVX2_H_

#include <immintrin.h>

#include "cpu/lanes_avx2.h"

namespace tesmora {

namespace {

// One point per register (the VEX form of the SSE2 operations).
struct V1 {
  using R = __m128d;
  static constexpr int kPoints = 1;
  static R Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, R z) { _mm_storeu_pd(p, z); }
  static R Gather(const double* p, long) { return _mm_loadu_pd(p); }
  static void Scatter(double* p, long, R z) { _mm_storeu_pd(p, z); }
  static void LoadPairs(const double* p, long, R* first, R* second) {
    *first = _mm_loadu_pd(p);
    *second = _mm_loadu_pd(p + 2);
  }
  static void StorePairs(double* p, long, R first, R second) {
    _mm_storeu_pd(p, first);
    _mm_storeu_pd(p + 2, second);
  }
  static R Set1(double x) { return _mm_set1_pd(x); }
  static R Add(R a, R b) { return _mm_add_pd(a, b); }
  static R Sub(R a, R b) { return _mm_sub_pd(a, b); }
  static R Mul(R a, R b) { return _mm_mul_pd(a, b); }
  static R Swap(R z) { return _mm_shuffle_pd(z, z, 1); }
  static R NegRe(R z) { return _mm_xor_pd(z, _mm_set_pd(0.0, -0.0)); }
  static R NegIm(R z) { return _mm_xor_pd(z, _mm_set_pd(-0.0, 0.0)); }
  // x * 1 - y and x * 1 + y lane by lane: an exact product and one
  // rounding, the roundings of x - y and x + y.
  static R SubAdd(R x, R y) { return _mm_fmaddsub_pd(x, _mm_set1_pd(1.0), y); }
  static R AddSub(R x, R y) { return _mm_fmsubadd_pd(x, _mm_set1_pd(1.0), y); }
  static R DupRe(R z) { return _mm_unpacklo_pd(z, z); }
  static R DupIm(R z) { return _mm_unpackhi_pd(z, z); }
};

// Two points per register: the base lane of four doubles, (re, im) of a point
// in each half.
struct V2 : Avx2Lane {
  using R = V;
  using Half = V1;
  static constexpr int kPoints = 2;
  // The points at p and p + step (doubles), and the inverse.
  static R Gather(const double* p, long step) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p)), _mm_loadu_pd(p + step),
                                1);
  }
  static void Scatter(double* p, long step, R z) {
    _mm_storeu_pd(p, _mm256_castpd256_pd128(z));
    _mm_storeu_pd(p + step, _mm256_extractf128_pd(z, 1));
  }
  // The two adjacent points at p and at p + step: first = (p[0], (p + step)[0]),
  // second = (p[1], (p + step)[1]) in points; and the inverse.
  static void LoadPairs(const double* p, long step, R* first, R* second) {
    const R r0 = _mm256_loadu_pd(p), r1 = _mm256_loadu_pd(p + step);
    *first = _mm256_permute2f128_pd(r0, r1, 0x20);
    *second = _mm256_permute2f128_pd(r0, r1, 0x31);
  }
  static void StorePairs(double* p, long step, R first, R second) {
    _mm256_storeu_pd(p, _mm256_permute2f128_pd(first, second, 0x20));
    _mm256_storeu_pd(p + step, _mm256_permute2f128_pd(first, second, 0x31));
  }
  // p holds two blocks of eight points; x[q] = (point q of block 0, of block 1).
  static void LoadBlocks(const double* p, R x[8]) {
    for (int i = 0; i < 4; ++i) {
      const R b0 = _mm256_loadu_pd(p + 4 * i), b1 = _mm256_loadu_pd(p + 16 + 4 * i);
      x[2 * i] = _mm256_permute2f128_pd(b0, b1, 0x20);
      x[2 * i + 1] = _mm256_permute2f128_pd(b0, b1, 0x31);
    }
  }
  static void StoreBlocks(double* p, const R y[8]) {
    double* const blocks[2] = {p, p + 16};
    StoreBlocksAt(blocks, y);
  }
  // w holds (c1, s1, c2, s2) of two consecutive blocks.
  static void LoadTwiddlePairs(const double* w, R* cs1, R* cs2) {
    const R b0 = _mm256_loadu_pd(w), b1 = _mm256_loadu_pd(w + 4);
    *cs1 = _mm256_permute2f128_pd(b0, b1, 0x20);
    *cs2 = _mm256_permute2f128_pd(b0, b1, 0x31);
  }
  // w[b] holds (c1, s1, c2, s2) of block b.
  static void LoadTwiddlePairsOf(const double* const w[2], R* cs1, R* cs2) {
    const R b0 = _mm256_loadu_pd(w[0]), b1 = _mm256_loadu_pd(w[1]);
    *cs1 = _mm256_permute2f128_pd(b0, b1, 0x20);
    *cs2 = _mm256_permute2f128_pd(b0, b1, 0x31);
  }
  // StoreBlocks with block b at p[b].
  static void StoreBlocksAt(double* const p[2], const R y[8]) {
    for (int i = 0; i < 4; ++i) {
      _mm256_storeu_pd(p[0] + 4 * i, _mm256_permute2f128_pd(y[2 * i], y[2 * i + 1], 0x20));
      _mm256_storeu_pd(p[1] + 4 * i, _mm256_permute2f128_pd(y[2 * i], y[2 * i + 1], 0x31));
    }
  }
  static R Swap(R z) { return _mm256_permute_pd(z, 0x5); }
  static R NegRe(R z) { return _mm256_xor_pd(z, _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
  static R NegIm(R z) { return _mm256_xor_pd(z, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
  static R SubAdd(R x, R y) { return _mm256_fmaddsub_pd(x, _mm256_set1_pd(1.0), y); }
  static R AddSub(R x, R y) { return _mm256_fmsubadd_pd(x, _mm256_set1_pd(1.0), y); }
  static R DupRe(R z) { return _mm256_unpacklo_pd(z, z); }
  static R DupIm(R z) { return _mm256_unpackhi_pd(z, z); }
  // Point 0 from a, the other from b.
  static R BlendFirst(R a, R b) { return _mm256_blend_pd(b, a, 0x3); }
};

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_FFT_VECTORS_AVX2_H_
