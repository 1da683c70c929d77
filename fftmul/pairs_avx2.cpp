// The pair passes four pairs at a time with AVX2 (compiled with -mavx2 and
// without fused multiply-add).
#include <immintrin.h>

#include "fftmul/pair_kernels.h"
#include "fftmul/pair_passes.h"

namespace tesmora {

namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr int W = 4;

  static V Splat(double x) { return _mm256_set1_pd(x); }

  // (r0 i0 r1 i1) (r2 i2 r3 i3) -> (r0 r1 r2 r3) (i0 i1 i2 i3).
  static void Load(const double* z, V& re, V& im) {
    const V v0 = _mm256_loadu_pd(z);
    const V v1 = _mm256_loadu_pd(z + 4);
    re = _mm256_permute4x64_pd(_mm256_unpacklo_pd(v0, v1), 0xD8);
    im = _mm256_permute4x64_pd(_mm256_unpackhi_pd(v0, v1), 0xD8);
  }
  static void Store(double* z, V re, V im) {
    const V r = _mm256_permute4x64_pd(re, 0xD8);
    const V i = _mm256_permute4x64_pd(im, 0xD8);
    _mm256_storeu_pd(z, _mm256_unpacklo_pd(r, i));
    _mm256_storeu_pd(z + 4, _mm256_unpackhi_pd(r, i));
  }
  // Elements e - 3, e - 2 at z - 6 and e - 1, e at z - 2, lane j = element e - j.
  static void LoadDown(const double* z, V& re, V& im) {
    const V v0 = _mm256_loadu_pd(z - 6);
    const V v1 = _mm256_loadu_pd(z - 2);
    re = _mm256_permute4x64_pd(_mm256_unpacklo_pd(v1, v0), 0x72);
    im = _mm256_permute4x64_pd(_mm256_unpackhi_pd(v1, v0), 0x72);
  }
  static void StoreDown(double* z, V re, V im) {
    const V r = _mm256_permute4x64_pd(re, 0x8D);
    const V i = _mm256_permute4x64_pd(im, 0x8D);
    _mm256_storeu_pd(z - 2, _mm256_unpacklo_pd(r, i));
    _mm256_storeu_pd(z - 6, _mm256_unpackhi_pd(r, i));
  }
  static V Alternate(V x, V y) { return _mm256_blend_pd(x, y, 0xA); }
  // (up[0] up[1] down[-1] down[0]) -> (up[0] down[0] up[1] down[-1]) and
  // (down[0] up[0] down[-1] up[1]).
  static void ReversedCosines(const double* up, const double* down, V& wi, V& s) {
    const V v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(up)),
                                     _mm_loadu_pd(down - 1), 1);
    wi = _mm256_permute4x64_pd(v, 0x9C);
    s = _mm256_permute4x64_pd(v, 0x63);
  }
};

}  // namespace

const PairKernels& Avx2PairKernels() { return pair_passes::PairSet<Avx2>::kTable; }

}  // namespace tesmora
