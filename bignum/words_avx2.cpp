// The word kernels with AVX2: sums and differences in groups of eight words
// (carry_lookahead.h), the runs of a product by a small integer four to a
// register, halving four words at a time.  Compiled with -mavx2; runs only
// where WordKernelsFor picks it.
#include <immintrin.h>

#include <cstdint>

#include "bignum/carry_lookahead.h"
#include "bignum/mul_runs.h"
#include "bignum/word_kernels.h"
#include "bignum/word_lane_avx2.h"
#include "fft/lanes_avx2.h"

namespace tesmora {

namespace {

// Four runs to a four-lane register: LoadColumns loads four words of each
// of four runs and transposes them, so that one register holds the same word
// of all four runs; StoreColumns transposes back and stores four at a time.
struct Avx2 : Avx2Lane {
  static constexpr int kGroups = kMulRuns / kLanes;
  using Columns = __m128i[kGroups][4];
  static V Digits(const Columns& col, int g, int j) { return _mm256_cvtepi32_pd(col[g][j]); }
  static void SetWords(Columns& col, int g, int j, V v) { col[g][j] = _mm256_cvttpd_epi32(v); }

  // Loads words t .. t+3 of the four runs of each quad, transposed:
  // col[q][j] holds word t + j of runs 4q .. 4q + 3.
  static void LoadColumns(const BigWord* xd, int t, Columns& col) {
    constexpr int len = kMulRunWords;
    for (int q = 0; q < kGroups; ++q) {
      const BigWord* in = xd + 4 * q * len + t;
      const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + len));
      const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * len));
      const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * len));
      const __m128i u0 = _mm_unpacklo_epi32(a0, a1);
      const __m128i u1 = _mm_unpacklo_epi32(a2, a3);
      const __m128i u2 = _mm_unpackhi_epi32(a0, a1);
      const __m128i u3 = _mm_unpackhi_epi32(a2, a3);
      col[q][0] = _mm_unpacklo_epi64(u0, u1);
      col[q][1] = _mm_unpackhi_epi64(u0, u1);
      col[q][2] = _mm_unpacklo_epi64(u2, u3);
      col[q][3] = _mm_unpackhi_epi64(u2, u3);
    }
  }

  // The inverse of LoadColumns.
  static void StoreColumns(const Columns& col, int t, BigWord* od) {
    constexpr int len = kMulRunWords;
    for (int q = 0; q < kGroups; ++q) {
      BigWord* out = od + 4 * q * len + t;
      const __m128i v0 = _mm_unpacklo_epi32(col[q][0], col[q][1]);
      const __m128i v1 = _mm_unpacklo_epi32(col[q][2], col[q][3]);
      const __m128i v2 = _mm_unpackhi_epi32(col[q][0], col[q][1]);
      const __m128i v3 = _mm_unpackhi_epi32(col[q][2], col[q][3]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(v0, v1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + len), _mm_unpackhi_epi64(v0, v1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * len), _mm_unpacklo_epi64(v2, v3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * len), _mm_unpackhi_epi64(v2, v3));
    }
  }
};

// Four words at a time; the remainders come from the words one place to the
// left, the first of them from the group before.
int HalveGroups(BigWord half, int last, const BigWord* xd, BigWord* od, BigWord* r) {
  const __m128i halves = _mm_set1_epi32(half);
  const __m128i ones = _mm_set1_epi32(1);
  __m128i before = _mm_cvtsi32_si128(*r);  // in lane 0, as the group before's lane 3
  int j = 0;
  for (; j + 4 <= last; j += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xd + j));
    const __m128i left = _mm_or_si128(_mm_slli_si128(v, 4), before);
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(left, ones));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(od + j),
                     _mm_add_epi32(_mm_srai_epi32(v, 1), _mm_and_si128(halves, odd)));
    before = _mm_srli_si128(v, 12);
  }
  *r = _mm_cvtsi128_si32(before) & 1;
  return j;
}

constexpr WordKernels kAvx2 = {SumGroups<Avx2Words, false>, SumGroups<Avx2Words, true>,
                               MulRuns<Avx2>, HalveGroups};

}  // namespace

const WordKernels& Avx2WordKernels() { return kAvx2; }

}  // namespace tesmora
