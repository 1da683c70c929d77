// The carry runs of the conversion back to words with AVX-512: eight runs to
// a vector.  Compiled with -mavx512f -mavx512dq only; called only where the
// processor has them.
#include <immintrin.h>

#include "fftmul/carry_runs.h"

namespace {

// The masked forms have every lane on: the plain ones leave GCC warning about
// their undefined pass-through operand.
struct Avx512 {
  using V = __m512d;
  static constexpr int kLanes = 8;
  static V Set1(double a) { return _mm512_set1_pd(a); }
  static V Load(const double* p) { return _mm512_load_pd(p); }
  static void Store(double* p, V a) { _mm512_store_pd(p, a); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Trunc(V a) {
    return _mm512_maskz_roundscale_pd(0xFF, a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
  static void StoreWords(BigWord* p, V a) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), _mm512_maskz_cvttpd_epi32(0xFF, a));
  }
  static V KeepFirst(V a, V first) { return _mm512_mask_blend_pd(0x01, a, first); }
};

}  // namespace

namespace carry_runs {

static_assert(kAvx512Runs == 4 * Avx512::kLanes);

void AdvanceAvx512(double radix, double h, double r2, int rw, int hi, const double* s,
                   BigWord* d, Carry* carry, Carry* guess) {
  Advance<Avx512>(radix, h, r2, rw, hi, s, d, carry, guess);
}

}  // namespace carry_runs
