// The pair passes four pairs at a time with AVX2 (compiled with -mavx2 and
// without fused multiply-add).
#include <immintrin.h>

#include "cpu/lanes_avx2.h"
#include "fftmul/pair_kernels.h"
#include "fftmul/pair_passes.h"

namespace tesmora {

namespace {

struct Avx2PairLane : Avx2Lane {
  // The four elements of a step sit in the lanes in the order 0, 2, 1, 3:
  // the order that unpacking two loads leaves them in, so no value crosses
  // the halves of a register.  Every load, store and weight keeps it.
  // (r0 i0 r1 i1) (r2 i2 r3 i3) -> (r0 r2 r1 r3) (i0 i2 i1 i3).
  static void LoadUp(const double* z, V& re, V& im) {
    const V v0 = _mm256_loadu_pd(z);
    const V v1 = _mm256_loadu_pd(z + 4);
    re = _mm256_unpacklo_pd(v0, v1);
    im = _mm256_unpackhi_pd(v0, v1);
  }
  static void StoreUp(double* z, V re, V im) {
    _mm256_storeu_pd(z, _mm256_unpacklo_pd(re, im));
    _mm256_storeu_pd(z + 4, _mm256_unpackhi_pd(re, im));
  }
  // Elements e, e - 1, e - 2, e - 3 of a descending step, in the same lane
  // order: e, e - 2, e - 1, e - 3.  Each half of a register is loaded from
  // its own element.
  static V Halves(const double* lo, const double* hi) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(lo)), _mm_loadu_pd(hi), 1);
  }
  static void StoreHalves(double* lo, double* hi, V v) {
    _mm_storeu_pd(lo, _mm256_castpd256_pd128(v));
    _mm_storeu_pd(hi, _mm256_extractf128_pd(v, 1));
  }
  static void LoadDown(const double* z, V& re, V& im) {
    const V a = Halves(z, z - 2);      // elements e, e - 1
    const V b = Halves(z - 4, z - 6);  // elements e - 2, e - 3
    re = _mm256_unpacklo_pd(a, b);
    im = _mm256_unpackhi_pd(a, b);
  }
  static void StoreDown(double* z, V re, V im) {
    StoreHalves(z, z - 2, _mm256_unpacklo_pd(re, im));
    StoreHalves(z - 4, z - 6, _mm256_unpackhi_pd(re, im));
  }
  // Steps 0 and 2 (even) sit in the low half, 1 and 3 (odd) in the high one.
  static V Alternate(V x, V y) { return _mm256_blend_pd(x, y, 0xC); }
  // Steps 0, 2, 1, 3: wi = (up[0] up[1] down[0] down[-1]) and
  // s = (down[0] down[-1] up[0] up[1]).
  static void ReversedCosines(const double* up, const double* down, V& wi, V& s) {
    const __m128d u = _mm_loadu_pd(up);
    const __m128d d = _mm_permute_pd(_mm_loadu_pd(down - 1), 1);
    wi = _mm256_insertf128_pd(_mm256_castpd128_pd256(u), d, 1);
    s = _mm256_insertf128_pd(_mm256_castpd128_pd256(d), u, 1);
  }
};

}  // namespace

const PairKernels& Avx2PairKernels() { return pair_passes::PairSet<Avx2PairLane>::kTable; }

}  // namespace tesmora
