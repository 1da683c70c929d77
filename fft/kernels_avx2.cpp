// The AVX2 transform kernels: two points per register.  Compiled with AVX2
// enabled; runs only where FftKernelsFor picks it.
#include <immintrin.h>

#include <cstdint>

#include "fft/kernel_set.h"
#include "fft/vectors_avx2.h"

namespace tesmora {

namespace {

// A 4 x 4 tile of points: row i is lo[i] (points 0, 1) and hi[i] (points 2, 3).
struct Tile2 {
  struct T {
    __m256d lo[4];
    __m256d hi[4];
  };

  static T Load(const double* a, const std::int32_t* v, int row0, int col0) {
    T t;
    for (int i = 0; i < 4; ++i) {
      const double* p = a + v[row0 + i] + 2 * col0;
      t.lo[i] = _mm256_loadu_pd(p);
      t.hi[i] = _mm256_loadu_pd(p + 4);
    }
    return t;
  }

  // Stores the transpose of t (optionally conjugated) as the tile at (row0, col0).
  static void StoreTransposed(double* a, const std::int32_t* v, int row0, int col0, const T& t,
                              bool conj) {
    __m256d lo[4], hi[4];
    lo[0] = _mm256_permute2f128_pd(t.lo[0], t.lo[1], 0x20);
    hi[0] = _mm256_permute2f128_pd(t.lo[2], t.lo[3], 0x20);
    lo[1] = _mm256_permute2f128_pd(t.lo[0], t.lo[1], 0x31);
    hi[1] = _mm256_permute2f128_pd(t.lo[2], t.lo[3], 0x31);
    lo[2] = _mm256_permute2f128_pd(t.hi[0], t.hi[1], 0x20);
    hi[2] = _mm256_permute2f128_pd(t.hi[2], t.hi[3], 0x20);
    lo[3] = _mm256_permute2f128_pd(t.hi[0], t.hi[1], 0x31);
    hi[3] = _mm256_permute2f128_pd(t.hi[2], t.hi[3], 0x31);
    for (int i = 0; i < 4; ++i) {
      double* p = a + v[row0 + i] + 2 * col0;
      _mm256_storeu_pd(p, conj ? V2::NegIm(lo[i]) : lo[i]);
      _mm256_storeu_pd(p + 4, conj ? V2::NegIm(hi[i]) : hi[i]);
    }
  }
};

}  // namespace

const FftKernels& Avx2FftKernels() { return KernelSet<V2, Tile2>::kTable; }

}  // namespace tesmora
