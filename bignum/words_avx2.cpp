// The word kernels with AVX2: sums and differences in groups of eight words,
// the runs of a product by a small integer four to a register, halving four
// words at a time.  Compiled with -mavx2; runs only where
// WordKernelsFor picks it.
#include <immintrin.h>

#include <cstdint>

#include "bignum/mul_runs.h"
#include "bignum/word_kernels.h"
#include "bignum/word_steps.h"

namespace tesmora {

namespace {

// Within a group of eight words the carry into a word is the one that its
// lower neighbour generates by itself, unless a neighbour's pair sums to
// exactly R - 1 (a difference to exactly 0) and so passes an incoming carry
// on; such rare groups take the word-by-word steps.  Lane 0 holds the most
// significant word of a group.

// Each lane takes the lane above it (lane k gets lane k + 1), lane 7 gets 0.
inline __m256i FromBelow(__m256i v) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 4);
}

// c in lane 7, 0 elsewhere.
inline __m256i InLast(BigWord c) { return _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, c); }

inline __m256i LoadWords(const BigWord* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline int Lanes(__m256i mask) { return _mm256_movemask_ps(_mm256_castsi256_ps(mask)); }

// The sums (kSub false) or differences (kSub true) of the groups.
template <bool kSub>
int Groups(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
           BigWord* z, BigWord* c) {
  BigWord carry = *c;  // the borrow of a difference
  int i = hi;
  const __m256i radix = _mm256_set1_epi32(R);
  const __m256i top = _mm256_set1_epi32(R - 1);
  const __m256i zero = _mm256_setzero_si256();
  // The word that passes a carry on, and the words that make one.
  const __m256i passes = kSub ? zero : top;
  auto makes = [&](__m256i v) {
    return kSub ? _mm256_cmpgt_epi32(zero, v) : _mm256_cmpgt_epi32(v, top);
  };
  // v with m taken in as a carry: a lane of -1 brings 1 in (a borrow takes
  // it), a lane of R folds the word back into range.
  auto with = [](__m256i v, __m256i m) {
    return kSub ? _mm256_add_epi32(v, m) : _mm256_sub_epi32(v, m);
  };
  for (; i - 8 >= lo; i -= 8) {
    const int b = i - 8;
    const __m256i u = LoadWords(x + b - ox), v = LoadWords(y + b - oy);
    const __m256i s = kSub ? _mm256_sub_epi32(u, v) : _mm256_add_epi32(u, v);
    // Lanes 1 .. 7 must not pass; a group that passes in every lane (sums
    // of R - 1, differences of 0, as where two numbers agree) passes the
    // carry through whole.
    const int passing = Lanes(_mm256_cmpeq_epi32(s, passes));
    if (passing == 0xFF) {
      const __m256i rest = carry == 0 ? passes : kSub ? top : zero;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(z + b), rest);
      continue;
    }
    if (passing & 0xFE) {
      alignas(32) BigWord words[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(words), s);
      for (int k = 7; k >= 0; --k) {
        BigWord* to = &z[b + k];
        carry = kSub ? SubStep(R, words[k], carry, to) : AddStep(R, words[k], carry, to);
      }
      continue;
    }
    __m256i t = with(s, FromBelow(makes(s)));
    const BigWord out = Lanes(makes(t)) & 1;
    t = with(t, InLast(-carry));
    t = with(t, _mm256_and_si256(radix, makes(t)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(z + b), t);
    carry = out;
  }
  *c = carry;
  return i;
}

// Four runs to a four-lane register: LoadColumns loads four words of each
// of four runs and transposes them, so that one register holds the same word
// of all four runs; StoreColumns transposes back and stores four at a time.
struct Avx2 {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static constexpr int kGroups = kMulRuns / kLanes;
  using Columns = __m128i[kGroups][4];
  static V Set1(double x) { return _mm256_set1_pd(x); }
  static V LoadU(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreU(double* p, V a) { _mm256_storeu_pd(p, a); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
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

constexpr WordKernels kAvx2 = {Groups<false>, Groups<true>, MulRuns<Avx2>, HalveGroups};

}  // namespace

const WordKernels& Avx2WordKernels() { return kAvx2; }

}  // namespace tesmora
