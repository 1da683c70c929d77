// The AVX2 word lane: eight words, lane k holding position b + k, so that
// words and samples move without a permute; the masks are turned to count
// from the top of the group by a table.  Included only by files compiled
// with AVX2 enabled.
#ifndef TESMORA_BIGNUM_WORD_LANE_AVX2_H_
#define TESMORA_BIGNUM_WORD_LANE_AVX2_H_

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

namespace {

// Bit 7 - k of m at bit k: a movemask (bit k for lane k, position b + k)
// counted from the top of the group instead.
constexpr std::array<std::uint8_t, 256> kFromTop = [] {
  std::array<std::uint8_t, 256> r{};
  for (int m = 0; m < 256; ++m) {
    int v = 0;
    for (int k = 0; k < 8; ++k) v |= ((m >> k) & 1) << (7 - k);
    r[m] = static_cast<std::uint8_t>(v);
  }
  return r;
}();

struct Avx2Words {
  using Words = __m256i;
  static constexpr int kWidth = 8;
  static Words Set1(int x) { return _mm256_set1_epi32(x); }
  static Words Load(const BigWord* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(BigWord* p, Words x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
  static void StoreDoubles(double* s, Words x) {
    _mm256_storeu_pd(s, _mm256_cvtepi32_pd(_mm256_castsi256_si128(x)));
    _mm256_storeu_pd(s + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1)));
  }
  static Words Add(Words x, Words y) { return _mm256_add_epi32(x, y); }
  static Words Sub(Words x, Words y) { return _mm256_sub_epi32(x, y); }
  // The masks are turned instead of the words.
  static Words Turn(Words x) { return x; }
  static std::uint32_t FromTop(__m256i mask) {
    return kFromTop[_mm256_movemask_ps(_mm256_castsi256_ps(mask))];
  }
  static std::uint32_t Greater(Words x, int t) {
    return FromTop(_mm256_cmpgt_epi32(x, _mm256_set1_epi32(t)));
  }
  static std::uint32_t Equal(Words x, int t) {
    return FromTop(_mm256_cmpeq_epi32(x, _mm256_set1_epi32(t)));
  }
  static Words AddOnes(Words x, std::uint32_t bits) {
    const __m256i lane_bits = _mm256_setr_epi32(128, 64, 32, 16, 8, 4, 2, 1);
    const __m256i set = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), lane_bits);
    return _mm256_sub_epi32(x, _mm256_cmpeq_epi32(set, lane_bits));  // -1 in the set lanes
  }
  static Words Reduced(Words x, int t, int R) {
    const __m256i over = _mm256_cmpgt_epi32(x, _mm256_set1_epi32(t));
    return _mm256_sub_epi32(x, _mm256_and_si256(_mm256_set1_epi32(R), over));
  }
  static Words And(Words x, Words y) { return _mm256_and_si256(x, y); }
  static Words Half(Words x) { return _mm256_srai_epi32(x, 1); }
  // Lane k takes lane k - 1 across the halves (lane 0 takes 0 from the zeroed
  // low half), then lane 0 takes first.
  static Words Before(Words x, BigWord first) {
    const __m256i up = _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 12);
    return _mm256_blend_epi32(up, _mm256_set1_epi32(first), 0x01);
  }
  static BigWord Last(Words x) { return _mm256_extract_epi32(x, 7); }
};

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_LANE_AVX2_H_
