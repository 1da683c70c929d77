// The AVX-512 transform kernels: four points per register.  Compiled with
// AVX-512 (F and DQ) enabled; runs only where FftKernelsFor picks it.
// Strides too short for four points per row take the two-point lane.

#include "cpu/avx512_intrinsics.h"

#include <cstdint>

#include "fft/kernel_set.h"
#include "cpu/lanes_avx512.h"
#include "fft/vectors_avx2.h"

namespace tesmora {

namespace {

// Four points per register: the base lane of eight doubles.
struct V4 : Avx512Lane {
  using R = V;
  using Half = V2;
  static constexpr int kPoints = 4;
  // The points at p, p + step, p + 2 step, p + 3 step (doubles), and the inverse.
  static R Gather(const double* p, long step) {
    const __m256d lo = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p)),
                                            _mm_loadu_pd(p + step), 1);
    const __m256d hi = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p + 2 * step)),
                                            _mm_loadu_pd(p + 3 * step), 1);
    return _mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1);
  }
  // The two adjacent points at p + i step for i = 0 .. 3: first holds the
  // first of each, second the second; and the inverse.
  static void LoadPairs(const double* p, long step, R* first, R* second) {
    *first = Gather(p, step);
    *second = Gather(p + 2, step);
  }
  static void StorePairs(double* p, long step, R first, R second) {
    Scatter(p, step, first);
    Scatter(p + 2, step, second);
  }
  static void Scatter(double* p, long step, R z) {
    const __m256d lo = _mm512_castpd512_pd256(z), hi = _mm512_extractf64x4_pd(z, 1);
    _mm_storeu_pd(p, _mm256_castpd256_pd128(lo));
    _mm_storeu_pd(p + step, _mm256_extractf128_pd(lo, 1));
    _mm_storeu_pd(p + 2 * step, _mm256_castpd256_pd128(hi));
    _mm_storeu_pd(p + 3 * step, _mm256_extractf128_pd(hi, 1));
  }
  // The 4 x 4 transpose of the points of four registers.
  static void Transpose(const R in[4], R out[4]) {
    const R t0 = _mm512_shuffle_f64x2(in[0], in[1], _MM_SHUFFLE(1, 0, 1, 0));
    const R t1 = _mm512_shuffle_f64x2(in[0], in[1], _MM_SHUFFLE(3, 2, 3, 2));
    const R t2 = _mm512_shuffle_f64x2(in[2], in[3], _MM_SHUFFLE(1, 0, 1, 0));
    const R t3 = _mm512_shuffle_f64x2(in[2], in[3], _MM_SHUFFLE(3, 2, 3, 2));
    out[0] = _mm512_shuffle_f64x2(t0, t2, _MM_SHUFFLE(2, 0, 2, 0));
    out[1] = _mm512_shuffle_f64x2(t0, t2, _MM_SHUFFLE(3, 1, 3, 1));
    out[2] = _mm512_shuffle_f64x2(t1, t3, _MM_SHUFFLE(2, 0, 2, 0));
    out[3] = _mm512_shuffle_f64x2(t1, t3, _MM_SHUFFLE(3, 1, 3, 1));
  }
  // p holds four blocks of eight points; x[q] = point q of blocks 0 .. 3.
  static void LoadBlocks(const double* p, R x[8]) {
    for (int h = 0; h < 2; ++h) {
      R rows[4];
      for (int b = 0; b < 4; ++b) rows[b] = _mm512_loadu_pd(p + 16 * b + 8 * h);
      Transpose(rows, x + 4 * h);
    }
  }
  static void StoreBlocks(double* p, const R y[8]) {
    double* const blocks[4] = {p, p + 16, p + 32, p + 48};
    StoreBlocksAt(blocks, y);
  }
  // w holds (c1, s1, c2, s2) of four consecutive blocks.
  static void LoadTwiddlePairs(const double* w, R* cs1, R* cs2) {
    const R b01 = _mm512_loadu_pd(w), b23 = _mm512_loadu_pd(w + 8);
    *cs1 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    *cs2 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
  }
  // w[b] holds (c1, s1, c2, s2) of block b.
  static void LoadTwiddlePairsOf(const double* const w[4], R* cs1, R* cs2) {
    const R b01 = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(w[0])),
                                     _mm256_loadu_pd(w[1]), 1);
    const R b23 = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(w[2])),
                                     _mm256_loadu_pd(w[3]), 1);
    *cs1 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    *cs2 = _mm512_shuffle_f64x2(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
  }
  // StoreBlocks with block b at p[b].
  static void StoreBlocksAt(double* const p[4], const R y[8]) {
    for (int h = 0; h < 2; ++h) {
      R rows[4];
      Transpose(y + 4 * h, rows);
      for (int b = 0; b < 4; ++b) _mm512_storeu_pd(p[b] + 8 * h, rows[b]);
    }
  }
  static R Swap(R z) { return _mm512_permute_pd(z, 0x55); }
  static R NegRe(R z) {
    return _mm512_xor_pd(z, _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0));
  }
  static R NegIm(R z) {
    return _mm512_xor_pd(z, _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0));
  }
  // x * 1 + y and x * 1 - y are exact products plus one rounding: the
  // roundings of x + y and x - y.
  static R SubAdd(R x, R y) { return _mm512_fmaddsub_pd(x, _mm512_set1_pd(1.0), y); }
  static R AddSub(R x, R y) { return _mm512_fmsubadd_pd(x, _mm512_set1_pd(1.0), y); }
  static R DupRe(R z) { return _mm512_unpacklo_pd(z, z); }
  static R DupIm(R z) { return _mm512_unpackhi_pd(z, z); }
  // Point 0 from a, the others from b.
  static R BlendFirst(R a, R b) { return _mm512_mask_blend_pd(0x03, b, a); }
};

// A 4 x 4 tile of points, a row to a register: one cache line a row where
// the rows start on lines.
struct Tile4 {
  struct T {
    V4::R row[4];
  };

  static T Load(const double* a, const std::int32_t* v, int row0, int col0) {
    T t;
    for (int i = 0; i < 4; ++i) t.row[i] = V4::Load(a + v[row0 + i] + 2 * col0);
    return t;
  }

  // Stores the transpose of t (optionally conjugated) as the tile at (row0, col0).
  static void StoreTransposed(double* a, const std::int32_t* v, int row0, int col0, const T& t,
                              bool conj) {
    V4::R rows[4];
    V4::Transpose(t.row, rows);
    for (int i = 0; i < 4; ++i) {
      V4::Store(a + v[row0 + i] + 2 * col0, conj ? V4::NegIm(rows[i]) : rows[i]);
    }
  }
};

}  // namespace

const FftKernels& Avx512FftKernels() { return KernelSet<V4, Tile4>::kTable; }

}  // namespace tesmora
