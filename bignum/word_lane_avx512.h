// The AVX-512 word lane: sixteen words, turned by one permute so that lane k
// and mask bit k hold the k-th word from the top.  Included only by files
// compiled with AVX-512 (F and DQ) enabled.
#ifndef TESMORA_BIGNUM_WORD_LANE_AVX512_H_
#define TESMORA_BIGNUM_WORD_LANE_AVX512_H_

#include <cstdint>

#include "bignum/bignum.h"
#include "cpu/avx512_intrinsics.h"

namespace tesmora {

namespace {

struct Avx512Words {
  using Words = __m512i;
  static constexpr int kWidth = 16;
  static Words Set1(int x) { return _mm512_set1_epi32(x); }
  static Words Load(const BigWord* p) { return _mm512_loadu_si512(p); }
  static void Store(BigWord* p, Words x) { _mm512_storeu_si512(p, x); }
  static void StoreDoubles(double* s, Words x) {
    _mm512_storeu_pd(s, _mm512_cvtepi32_pd(_mm512_castsi512_si256(x)));
    _mm512_storeu_pd(s + 8, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(x, 1)));
  }
  static Words Add(Words x, Words y) { return _mm512_add_epi32(x, y); }
  static Words Sub(Words x, Words y) { return _mm512_sub_epi32(x, y); }
  static Words Turn(Words x) {
    return _mm512_permutexvar_epi32(
        _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), x);
  }
  static std::uint32_t Greater(Words x, int t) {
    return _mm512_cmpgt_epi32_mask(x, _mm512_set1_epi32(t));
  }
  static std::uint32_t Equal(Words x, int t) {
    return _mm512_cmpeq_epi32_mask(x, _mm512_set1_epi32(t));
  }
  static Words AddOnes(Words x, std::uint32_t bits) {
    return _mm512_mask_add_epi32(x, static_cast<__mmask16>(bits), x, _mm512_set1_epi32(1));
  }
  static Words Reduced(Words x, int t, int R) {
    return _mm512_mask_sub_epi32(x, _mm512_cmpgt_epi32_mask(x, _mm512_set1_epi32(t)), x,
                                 _mm512_set1_epi32(R));
  }
  static Words And(Words x, Words y) { return _mm512_and_si512(x, y); }
  static Words Half(Words x) { return _mm512_srai_epi32(x, 1); }
  static Words Before(Words x, BigWord first) {
    return _mm512_alignr_epi32(x, _mm512_set1_epi32(first), 15);
  }
  static BigWord Last(Words x) { return _mm_extract_epi32(_mm512_extracti32x4_epi32(x, 3), 3); }
};

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_LANE_AVX512_H_
