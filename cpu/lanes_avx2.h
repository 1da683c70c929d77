// The base lane of four doubles, for the files compiled with AVX2 (cpu/lanes.h).
#ifndef TESMORA_CPU_LANES_AVX2_H_
#define TESMORA_CPU_LANES_AVX2_H_

#include <immintrin.h>

#include "cpu/lanes.h"

namespace tesmora {

namespace {

// Holds four doubles per register behind the operations DoubleLane asks for, as a stateless base
// that Avx2MulLane extends with word columns.
struct Avx2Lane {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static V Set1(double x) { return _mm256_set1_pd(x); }
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V a) { _mm256_storeu_pd(p, a); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  // Operand order matters: Max(NaN, 1) is 1 but Max(1, NaN) is NaN, as in PlainLane.
  static V Max(V a, V b) { return _mm256_max_pd(a, b); }
  static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  // The mode is named in the instruction, so -2.7 gives -2 whatever rounding mode the thread has
  // set.
  static V Trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
};

static_assert(DoubleLane<Avx2Lane>);

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_CPU_LANES_AVX2_H_
