// The word kernels with AVX2: sums and differences in groups of eight words
// (carry_lookahead.h), the runs of a product by a small integer four to a
// register, halving eight words at a time.  Compiled with -mavx2; runs only
// where WordKernelsFor picks it.
#include <immintrin.h>

#include "bignum/carry_lookahead.h"
#include "bignum/halve_groups.h"
#include "bignum/mul_runs.h"
#include "bignum/word_kernels.h"
#include "bignum/word_lane_avx2.h"
#include "cpu/lanes_avx2.h"

namespace tesmora {

namespace {

// Four runs to a four-lane register: LoadColumns loads four words of each
// of four runs and transposes them, so that one register holds the same word
// of all four runs; StoreColumns transposes back and stores four at a time.
struct Avx2MulLane : Avx2Lane {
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

constexpr WordKernels kAvx2 = {SumGroups<Avx2Words, false>, SumGroups<Avx2Words, true>,
                               MulRuns<Avx2MulLane>, HalveGroups<Avx2Words>};

}  // namespace

const WordKernels& Avx2WordKernels() { return kAvx2; }

}  // namespace tesmora
