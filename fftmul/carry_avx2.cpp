// The load and carry kernels with AVX2: four runs to a vector, eight vectors
// side by side, eight words to a balanced group.  Compiled with -mavx2;
// runs only where CarryKernelsFor picks it.
#include <immintrin.h>

#include "bignum/word_lane_avx2.h"
#include "cpu/lanes_avx2.h"
#include "fftmul/balance_groups.h"
#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

namespace {

// Four runs to a vector, eight vectors side by side.
struct Avx2CarryLane : Avx2Lane {
  static constexpr int kVectors = 8;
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

constexpr CarryKernels kAvx2 = {Avx2CarryLane::kVectors * Avx2CarryLane::kLanes,
                                carry_runs::Advance<Avx2CarryLane>, BalanceGroups<Avx2Words>};
static_assert(kAvx2.runs <= kMaxRuns);

}  // namespace

const CarryKernels& Avx2CarryKernels() { return kAvx2; }

}  // namespace tesmora
