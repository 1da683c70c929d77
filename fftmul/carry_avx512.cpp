// The load and carry kernels with AVX-512: eight runs to a vector, sixteen
// words to a balanced group.  Compiled with -mavx512f -mavx512dq; runs only
// where CarryKernelsFor picks it.
#include "bignum/word_lane_avx512.h"
#include "cpu/lanes_avx512.h"
#include "fftmul/balance_groups.h"
#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

namespace {

// Eight runs to a vector, four vectors side by side.
struct Avx512CarryLane : Avx512Lane {
  static constexpr int kVectors = 4;
  static void StoreWordsU(BigWord* p, V a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_maskz_cvttpd_epi32(0xFF, a));
  }
  // Pairs of rows interleaved, then pairs of pairs, then the halves.
  static void Transpose(V r[8]) {
    V t[8], u[8];
    for (int i = 0; i < 4; ++i) {
      t[2 * i] = _mm512_unpacklo_pd(r[2 * i], r[2 * i + 1]);
      t[2 * i + 1] = _mm512_unpackhi_pd(r[2 * i], r[2 * i + 1]);
    }
    const __m512i even = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i odd = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    for (int h = 0; h < 2; ++h) {
      V* q = t + 4 * h;  // rows 4h .. 4h + 3, as t[4h] .. t[4h + 3]
      u[4 * h + 0] = _mm512_permutex2var_pd(q[0], even, q[2]);  // columns 0, 4
      u[4 * h + 1] = _mm512_permutex2var_pd(q[1], even, q[3]);  // columns 1, 5
      u[4 * h + 2] = _mm512_permutex2var_pd(q[0], odd, q[2]);   // columns 2, 6
      u[4 * h + 3] = _mm512_permutex2var_pd(q[1], odd, q[3]);   // columns 3, 7
    }
    for (int c = 0; c < 4; ++c) {
      r[c] = _mm512_shuffle_f64x2(u[c], u[4 + c], _MM_SHUFFLE(1, 0, 1, 0));
      r[c + 4] = _mm512_shuffle_f64x2(u[c], u[4 + c], _MM_SHUFFLE(3, 2, 3, 2));
    }
  }
  static V KeepFirst(V a, V first) { return _mm512_mask_blend_pd(0x01, a, first); }
};

constexpr CarryKernels kAvx512 = {Avx512CarryLane::kVectors * Avx512CarryLane::kLanes,
                                  carry_runs::Advance<Avx512CarryLane>, BalanceGroups<Avx512Words>};
static_assert(kAvx512.runs <= kMaxRuns);

}  // namespace

const CarryKernels& Avx512CarryKernels() { return kAvx512; }

}  // namespace tesmora
