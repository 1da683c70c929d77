// The pair passes eight pairs at a time with AVX-512 (compiled with
// -mavx512f; fused multiply-add stays off, as everywhere).
#include <immintrin.h>

#include "cpu/lanes_avx512.h"
#include "fftmul/pair_kernels.h"
#include "fftmul/pair_passes.h"

namespace tesmora {

namespace {

struct Avx512PairLane : Avx512Lane {
  // (r0 i0 .. r3 i3) (r4 i4 .. r7 i7) -> (r0 .. r7) (i0 .. i7).
  static void LoadUp(const double* z, V& re, V& im) {
    const V v0 = _mm512_loadu_pd(z);
    const V v1 = _mm512_loadu_pd(z + 8);
    re = _mm512_permutex2var_pd(v0, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), v1);
    im = _mm512_permutex2var_pd(v0, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), v1);
  }
  static void StoreUp(double* z, V re, V im) {
    _mm512_storeu_pd(z,
                     _mm512_permutex2var_pd(re, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), im));
    _mm512_storeu_pd(z + 8,
                     _mm512_permutex2var_pd(re, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), im));
  }
  // Elements e - 7 .. e - 4 at z - 14 and e - 3 .. e at z - 6, lane j = element e - j.
  static void LoadDown(const double* z, V& re, V& im) {
    const V v0 = _mm512_loadu_pd(z - 14);
    const V v1 = _mm512_loadu_pd(z - 6);
    re = _mm512_permutex2var_pd(v0, _mm512_setr_epi64(14, 12, 10, 8, 6, 4, 2, 0), v1);
    im = _mm512_permutex2var_pd(v0, _mm512_setr_epi64(15, 13, 11, 9, 7, 5, 3, 1), v1);
  }
  static void StoreDown(double* z, V re, V im) {
    _mm512_storeu_pd(z - 6,
                     _mm512_permutex2var_pd(re, _mm512_setr_epi64(3, 11, 2, 10, 1, 9, 0, 8), im));
    _mm512_storeu_pd(z - 14,
                     _mm512_permutex2var_pd(re, _mm512_setr_epi64(7, 15, 6, 14, 5, 13, 4, 12), im));
  }
  static V Alternate(V x, V y) { return _mm512_mask_blend_pd(0xAA, x, y); }
  // (up[0] .. up[7]) (down[-7] .. down[0]) -> (up[0] down[0] up[1] down[-1] ..)
  // and (down[0] up[0] down[-1] up[1] ..).  The four outer values of each
  // load go unused; they are weights of the same block (a step of eight pairs
  // lies in a block j >= 4, whose weights are C[2^(j-1) .. 2^j - 1]).
  static void ReversedCosines(const double* up, const double* down, V& wi, V& s) {
    const V a = _mm512_loadu_pd(up);
    const V d = _mm512_loadu_pd(down - 7);
    wi = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 15, 1, 14, 2, 13, 3, 12), d);
    s = _mm512_permutex2var_pd(a, _mm512_setr_epi64(15, 0, 14, 1, 13, 2, 12, 3), d);
  }
};

}  // namespace

const PairKernels& Avx512PairKernels() { return pair_passes::PairSet<Avx512PairLane>::kTable; }

}  // namespace tesmora
