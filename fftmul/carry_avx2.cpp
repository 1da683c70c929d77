// The load and carry kernels with AVX2: four runs to a vector, eight words to
// a balanced group.  Compiled with -mavx2; runs only where CarryKernelsFor
// picks it.
#include <immintrin.h>

#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 4;
  static V Set1(double a) { return _mm256_set1_pd(a); }
  static V Load(const double* p) { return _mm256_load_pd(p); }
  static V LoadU(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V a) { _mm256_store_pd(p, a); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  static void StoreWordsU(BigWord* p, V a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(a));
  }
  static void Transpose(V r[4]) {
    const V t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const V t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
  static V KeepFirst(V a, V first) { return _mm256_blend_pd(a, first, 0x1); }
};

// CarryKernels::balance eight words at a time.  Within eight words the carry
// into a position is the one its upper neighbour generates by itself (a word
// of R/2 or more), unless that neighbour is R/2 - 1, which passes an incoming
// carry on; such rare groups go word by word.
int Balance(int R, int hi, int lo, const BigWord* w, double* S, int* carry) {
  const __m256i below_half = _mm256_set1_epi32(R / 2 - 1);
  const __m256i radix = _mm256_set1_epi32(R);
  const __m256i up = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
  int j = hi;
  for (; j - 7 >= lo; j -= 8) {
    const int b = j - 7;  // positions b .. b + 7, lane i holding position b + i
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + b));
    // Lanes 1 .. 7 feed the carries of lanes 0 .. 6.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(words, below_half))) & 0xFE) {
      for (int q = j; q >= b; --q) {
        const int f = w[q] + *carry;
        *carry = f >= R / 2 ? 1 : 0;
        S[q] = static_cast<double>(f - (R & -*carry));
      }
      continue;
    }
    const __m256i generate = _mm256_srli_epi32(_mm256_cmpgt_epi32(words, below_half), 31);
    __m256i in = _mm256_permutevar8x32_epi32(generate, up);
    in = _mm256_blend_epi32(in, _mm256_set1_epi32(*carry), 0x80);
    const __m256i f = _mm256_add_epi32(words, in);
    const __m256i over = _mm256_cmpgt_epi32(f, below_half);
    const __m256i balanced = _mm256_sub_epi32(f, _mm256_and_si256(radix, over));
    _mm256_storeu_pd(S + b, _mm256_cvtepi32_pd(_mm256_castsi256_si128(balanced)));
    _mm256_storeu_pd(S + b + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(balanced, 1)));
    *carry = _mm256_extract_epi32(over, 0) & 1;
  }
  return j;
}

constexpr CarryKernels kAvx2 = {Avx2::kVectors * Avx2::kLanes, carry_runs::Advance<Avx2>, Balance};
static_assert(kAvx2.runs <= kMaxRuns);

}  // namespace

const CarryKernels& Avx2CarryKernels() { return kAvx2; }
