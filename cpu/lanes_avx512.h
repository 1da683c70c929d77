// The base lane of eight doubles, for the files compiled with AVX-512 (F and
// DQ) (cpu/lanes.h).
#ifndef TESMORA_CPU_LANES_AVX512_H_
#define TESMORA_CPU_LANES_AVX512_H_

#include "cpu/avx512_intrinsics.h"
#include "cpu/lanes.h"

namespace tesmora {

namespace {

struct Avx512Lane {
  using V = __m512d;
  static constexpr int kLanes = 8;
  static V Set1(double x) { return _mm512_set1_pd(x); }
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V a) { _mm512_storeu_pd(p, a); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Max(V a, V b) { return _mm512_max_pd(a, b); }
  static V Min(V a, V b) { return _mm512_min_pd(a, b); }
  static V Trunc(V a) {
    return _mm512_maskz_roundscale_pd(0xFF, a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};

static_assert(DoubleLane<Avx512Lane>);

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_CPU_LANES_AVX512_H_
