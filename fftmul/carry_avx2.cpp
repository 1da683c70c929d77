// The load and carry kernels with AVX2: four runs to a vector, eight vectors
// side by side, eight words to a balanced group.  Compiled with -mavx2;
// runs only where CarryKernelsFor picks it.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "fftmul/balance_groups.h"
#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static constexpr int kVectors = 8;
  static V Set1(double a) { return _mm256_set1_pd(a); }
  static V Load(const double* p) { return _mm256_load_pd(p); }
  static V LoadU(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V a) { _mm256_store_pd(p, a); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Max(V a, V b) { return _mm256_max_pd(a, b); }
  static V Min(V a, V b) { return _mm256_min_pd(a, b); }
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

// Eight words to a group, lane k holding position b + k, so that the words
// and samples move without a permute; the masks are turned to count from the
// top of the group.
struct Avx2Words {
  using Words = __m256i;
  static constexpr int kWidth = 8;
  static Words Load(const BigWord* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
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
  static void Store(double* S, Words x) {
    _mm256_storeu_pd(S, _mm256_cvtepi32_pd(_mm256_castsi256_si128(x)));
    _mm256_storeu_pd(S + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1)));
  }
};

constexpr CarryKernels kAvx2 = {Avx2::kVectors * Avx2::kLanes, carry_runs::Advance<Avx2>,
                                BalanceGroups<Avx2Words>};
static_assert(kAvx2.runs <= kMaxRuns);

}  // namespace

const CarryKernels& Avx2CarryKernels() { return kAvx2; }

}  // namespace tesmora
