// The word kernels with AVX2: sums and differences in groups of four words,
// the runs of a product by a small integer in quads of four-lane registers,
// halving four words at a time.  Compiled with -mavx2; runs only where
// WordKernelsFor picks it.
#include <immintrin.h>

#include <cstdint>

#include "bignum/word_kernels.h"
#include "bignum/word_steps.h"

namespace {

// Within a group of four words the carry into a word is the one that its
// lower neighbour generates by itself, unless a neighbour's pair sums to
// exactly R - 1 (a difference to exactly 0) and so passes an incoming carry
// on; such rare groups take the word-by-word steps.
int AddGroups(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
              BigWord* z, BigWord* c) {
  BigWord cy = *c;
  int i = hi;
  const __m128i radix = _mm_set1_epi32(R);
  const __m128i top = _mm_set1_epi32(R - 1);
  for (; i - 4 >= lo; i -= 4) {
    const int b = i - 4;
    const __m128i s =
        _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + b - ox)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + b - oy)));
    // Lane 0 is the most significant word; lanes 1 .. 3 must not pass.
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s, top))) & 0xE) {
      alignas(16) BigWord sums[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(sums), s);
      for (int k = 3; k >= 0; --k) cy = AddStep(R, sums[k], cy, &z[b + k]);
      continue;
    }
    const __m128i generate = _mm_cmpgt_epi32(s, top);  // -1 for a carry
    __m128i t = _mm_sub_epi32(s, _mm_srli_si128(generate, 4));
    const BigWord out = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(t, top))) & 1;
    t = _mm_add_epi32(t, _mm_slli_si128(_mm_cvtsi32_si128(cy), 12));
    t = _mm_sub_epi32(t, _mm_and_si128(radix, _mm_cmpgt_epi32(t, top)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + b), t);
    cy = out;
  }
  *c = cy;
  return i;
}

int SubGroups(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
              BigWord* z, BigWord* c) {
  BigWord bw = *c;
  int i = hi;
  const __m128i radix = _mm_set1_epi32(R);
  const __m128i zero = _mm_setzero_si128();
  for (; i - 4 >= lo; i -= 4) {
    const int b = i - 4;
    const __m128i s =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + b - ox)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + b - oy)));
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s, zero))) & 0xE) {
      alignas(16) BigWord diffs[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(diffs), s);
      for (int k = 3; k >= 0; --k) bw = SubStep(R, diffs[k], bw, &z[b + k]);
      continue;
    }
    const __m128i generate = _mm_cmplt_epi32(s, zero);  // -1 for a borrow
    __m128i t = _mm_add_epi32(s, _mm_srli_si128(generate, 4));
    const BigWord out = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(t, zero))) & 1;
    t = _mm_sub_epi32(t, _mm_slli_si128(_mm_cvtsi32_si128(bw), 12));
    t = _mm_add_epi32(t, _mm_and_si128(radix, _mm_cmplt_epi32(t, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + b), t);
    bw = out;
  }
  *c = bw;
  return i;
}

// The runs of a block go in quads: four words of each of four runs are
// loaded and transposed, so that one register holds the same word of all four
// runs; it goes through the double-precision steps side by side with the
// other quads, and the digit words are transposed back and stored four at a
// time.
//
// The quotient is taken of t + R rather than t = d * m + cy + 0.5: q + 1 =
// (t + R) * inv lies strictly between two integers and is at least 1, so
// adding 2^52 - 0.5 to it rounds to 2^52 + floor(q + 1) = 2^52 + 1 + cy', the
// truncated quotient, without a round trip through the integer unit.  The
// carries are kept in this form, C = 2^52 + 1 + cy, and t + R is formed
// exactly as (d * m + (R - 0.5 - 2^52)) + C: every value is an integer or a
// half below 2^52 in magnitude (t + R < 2^52 is required).  The digit
// t - cy' * R = (t + R) - (C' - 2^52) * R lies in 0.5 .. R - 0.5 and
// truncates to 32 bits.
constexpr int kQuads = kMulRuns / 4;
constexpr double kTwo52 = 4503599627370496.0;

// Loads words t .. t+3 of the four runs of each quad, transposed:
// col[q][j] holds word t + j of runs 4q .. 4q + 3.
inline void LoadColumns(const BigWord* xd, int t, __m128i col[kQuads][4]) {
  constexpr int len = kMulRunWords;
  for (int q = 0; q < kQuads; ++q) {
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
inline void StoreColumns(const __m128i col[kQuads][4], int t, BigWord* od) {
  constexpr int len = kMulRunWords;
  for (int q = 0; q < kQuads; ++q) {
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

// Four cache lines of the next block (the words just above this one) per
// group of four words: the interleaved runs defeat the hardware's stream
// detection.
inline void PrefetchAbove(const BigWord* xd, const BigWord* od, int t) {
  for (int k = 0; k < 4; ++k) {
    _mm_prefetch(reinterpret_cast<const char*>(xd - kMulBlock + 16 * (t + k)), _MM_HINT_T0);
    if (od != xd) {
      _mm_prefetch(reinterpret_cast<const char*>(od - kMulBlock + 16 * (t + k)), _MM_HINT_T0);
    }
  }
}

// The runs of one block, one quad per four-lane register.
void MulRuns(double R, double inv, double m, const BigWord* xd, BigWord* od, double* cy,
             bool prefetch) {
  const __m256d vm = _mm256_set1_pd(m);
  const __m256d vbias = _mm256_set1_pd(R - 0.5 - kTwo52);
  const __m256d vinv = _mm256_set1_pd(inv);
  const __m256d vr = _mm256_set1_pd(R);
  const __m256d vfloor = _mm256_set1_pd(kTwo52 - 0.5);
  const __m256d vshift = _mm256_set1_pd(kTwo52);
  const __m256d vstate = _mm256_set1_pd(kTwo52 + 1.0);
  __m256d c[kQuads];
  for (int q = 0; q < kQuads; ++q) c[q] = _mm256_add_pd(_mm256_loadu_pd(cy + 4 * q), vstate);
  for (int t = kMulRunWords - 4; t >= 0; t -= 4) {
    if (prefetch) PrefetchAbove(xd, od, t);
    __m128i col[kQuads][4];
    LoadColumns(xd, t, col);
    for (int j = 3; j >= 0; --j) {
      for (int q = 0; q < kQuads; ++q) {
        const __m256d d = _mm256_cvtepi32_pd(col[q][j]);
        const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, vm), vbias), c[q]);
        c[q] = _mm256_add_pd(_mm256_mul_pd(v, vinv), vfloor);
        col[q][j] = _mm256_cvttpd_epi32(
            _mm256_sub_pd(v, _mm256_mul_pd(_mm256_sub_pd(c[q], vshift), vr)));
      }
    }
    StoreColumns(col, t, od);
  }
  for (int q = 0; q < kQuads; ++q) _mm256_storeu_pd(cy + 4 * q, _mm256_sub_pd(c[q], vstate));
}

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

constexpr WordKernels kAvx2 = {AddGroups, SubGroups, MulRuns, HalveGroups};

}  // namespace

const WordKernels& Avx2WordKernels() { return kAvx2; }
