// Elementary BigNum operations: every one is a single pass over at most n
// words, writes nothing beyond the sign, the exponent and the first n digit
// words, and reads every input word it needs before it overwrites it, so the
// output may be any of the inputs.
#include "bignum/bignum.h"

#include <cstdint>
#include <cstring>

// The carry loops use SSE2 where the compiler offers it, and the products
// by a small integer four-lane AVX2 where the processor has it.  The words are
// the same either way; TESMORA_BIGNUM_NO_SIMD and TESMORA_BIGNUM_NO_AVX2 turn
// the faster forms off (the tests build each form).
#if defined(__SSE2__) && !defined(TESMORA_BIGNUM_NO_SIMD)
#define TESMORA_BIGNUM_SSE2 1
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// uninitialised register, which -Wmaybe-uninitialized reports in its header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#if defined(__GNUC__) && defined(__x86_64__) && !defined(TESMORA_BIGNUM_NO_AVX2)
#define TESMORA_BIGNUM_AVX2 1
#endif
#endif

namespace {

// Exponent words are 32-bit; an exponent that leaves their range saturates
// instead of wrapping (no computation of the program comes near either end).
BigWord ExponentWord(std::int64_t e) {
  if (e > INT32_MAX) return INT32_MAX;
  if (e < INT32_MIN) return INT32_MIN;
  return static_cast<BigWord>(e);
}

// Word shift for an exponent difference; any difference of n or more drops
// the whole shifted operand, so it is clamped to n.
int ShiftWords(int n, std::int64_t e) { return e < n ? static_cast<int>(e) : n; }

// Sum or difference a + sign_b * |b| at n words, where sign_b is the sign of b
// for a sum and its negation for a difference.
void AddSigned(int n, int R, const BigWord* a, const BigWord* b, int sign_b, BigWord* out) {
  // Signs, exponents and the comparison are all read before out is touched.
  const int sign_a = a[0];
  const std::int64_t exp_a = a[1];
  const std::int64_t exp_b = b[1];
  const int p = sign_a * sign_b;
  int sign;
  std::int64_t e;
  std::int64_t big_e;
  if (p == 0) {
    // One operand is the zero form: its digits (all 0) are added in place.
    big_e = exp_a + exp_b;
    e = 0;
  } else {
    big_e = exp_a > exp_b ? exp_a : exp_b;
    e = exp_a - exp_b;
  }
  if (p >= 0) {
    sign = p > 0 ? sign_a : sign_a + sign_b;
    int carry;
    if (e >= 0) {
      carry = WordsAddShifted(n, R, ShiftWords(n, e), a + 2, b + 2, out + 2);
    } else {
      carry = WordsAddShifted(n, R, ShiftWords(n, -e), b + 2, a + 2, out + 2);
    }
    big_e += carry;
  } else {
    const int cmp = BigCompareAbs(n, a, b);
    int j;
    if (cmp >= 0) {
      j = WordsSubShifted(n, R, ShiftWords(n, e), a + 2, b + 2, out + 2);
    } else {
      j = WordsSubShifted(n, R, ShiftWords(n, -e), b + 2, a + 2, out + 2);
    }
    big_e -= j;
    sign = j == n ? 0 : cmp * sign_a;
  }
  out[0] = sign;
  out[1] = sign == 0 ? 0 : ExponentWord(big_e);
}

// One step of a sum: *z = v + cy reduced below R for 0 <= v + cy < 2R;
// returns the carry.
inline BigWord AddStep(BigWord R, BigWord v, BigWord cy, BigWord* z) {
  const BigWord t = v + cy - R;
  const BigWord below = t >> 31;  // -1 when v + cy < R, else 0
  *z = t + (R & below);
  return below + 1;
}

// One step of a difference: *z = v - b raised into 0 .. R-1 for
// -R <= v - b < R; returns the borrow.
inline BigWord SubStep(BigWord R, BigWord v, BigWord b, BigWord* z) {
  const BigWord t = v - b;
  const BigWord negative = t >> 31;
  *z = t + (R & negative);
  return -negative;
}

// Sums and differences go through groups of four words, from the last group
// to the first.  Within a group the carry into a word is the one that its
// lower neighbour generates by itself, unless a neighbour's pair sums to
// exactly R - 1 (a difference to exactly 0) and so passes an incoming carry
// on; such rare groups take the word-by-word steps.  The carry out of every
// other group does not depend on the carry into it, so the groups need not
// wait for each other.  A group reads its input words before it writes, and
// reads none above its own words, so outputs over either input stay safe.

#if defined(TESMORA_BIGNUM_AVX2)
// With AVX-512 the groups are sixteen words and the carries inside a group
// come from one integer addition of bit masks, one bit a word, which passes
// them on wherever they run (no word-by-word steps): taking the words in
// reverse so that bit k is the k-th word from the last, with g the words that
// generate a carry and p those that pass one on, the carry into word k is bit
// k of (g | p) + g + carry_in, exclusive-or p (one bit addition each, as in a
// binary adder), and bit 16 is the carry out of the group.
constexpr int kWideLanes = 16;

__attribute__((target("avx512f"))) inline __m512i Reversed(__m512i v) {
  const __m512i order = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm512_permutexvar_epi32(order, v);
}

// The groups of AddWords (kSub false) or SubWords (kSub true, ox unused)
// below hi; returns the position below the last group done and leaves the
// carry or borrow in *c.  A difference runs as the sum x + (R - 1 - y) + (1 -
// borrow), which is R more than x - y - borrow: its carries are the borrows
// negated and its words are the difference's words.
template <bool kSub>
__attribute__((target("avx512f"))) int GroupsAvx512(BigWord R, int ox, int oy, int lo, int hi,
                                                    const BigWord* x, const BigWord* y,
                                                    BigWord* z, BigWord* c) {
  const __m512i top = _mm512_set1_epi32(R - 1);
  const __m512i radix = _mm512_set1_epi32(R);
  const __m512i one = _mm512_set1_epi32(1);
  std::uint32_t carry = static_cast<std::uint32_t>(kSub ? 1 - *c : *c);
  int i = hi;
  for (; i - kWideLanes >= lo; i -= kWideLanes) {
    const int b = i - kWideLanes;
    __m512i v = _mm512_loadu_si512(y + b - oy);
    if (kSub) v = _mm512_sub_epi32(top, v);
    const __m512i s = Reversed(_mm512_add_epi32(_mm512_loadu_si512(x + b - ox), v));
    const std::uint32_t g = _mm512_cmpgt_epi32_mask(s, top);
    const std::uint32_t p = _mm512_cmpeq_epi32_mask(s, top);
    const std::uint32_t sum = (g | p) + g + carry;
    const __mmask16 in = static_cast<__mmask16>(sum ^ p);
    __m512i t = _mm512_mask_add_epi32(s, in, s, one);
    t = _mm512_mask_sub_epi32(t, _mm512_cmpgt_epi32_mask(t, top), t, radix);
    _mm512_storeu_si512(z + b, Reversed(t));
    carry = sum >> kWideLanes;
  }
  *c = static_cast<BigWord>(kSub ? 1 - carry : carry);
  return i;
}

inline bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

// z[i] = x[i - ox] + y[i - oy] + carry for i from hi - 1 down to lo, carry
// starting at cy; returns the carry out of z[lo].
BigWord AddWords(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                 BigWord* z, BigWord cy) {
  int i = hi;
#if defined(TESMORA_BIGNUM_AVX2)
  if (HasAvx512()) i = GroupsAvx512<false>(R, ox, oy, lo, i, x, y, z, &cy);
#endif
#if defined(TESMORA_BIGNUM_SSE2)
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
#endif
  for (--i; i >= lo; --i) cy = AddStep(R, x[i - ox] + y[i - oy], cy, &z[i]);
  return cy;
}

// z[i] = x[i] - y[i - oy] - borrow for i from hi - 1 down to lo, borrow
// starting at 0; returns the borrow out of z[lo].
BigWord SubWords(BigWord R, int oy, int lo, int hi, const BigWord* x, const BigWord* y, BigWord* z) {
  BigWord bw = 0;
  int i = hi;
#if defined(TESMORA_BIGNUM_AVX2)
  if (HasAvx512()) i = GroupsAvx512<true>(R, 0, oy, lo, i, x, y, z, &bw);
#endif
#if defined(TESMORA_BIGNUM_SSE2)
  const __m128i radix = _mm_set1_epi32(R);
  const __m128i zero = _mm_setzero_si128();
  for (; i - 4 >= lo; i -= 4) {
    const int b = i - 4;
    const __m128i s =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + b)),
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
#endif
  for (--i; i >= lo; --i) bw = SubStep(R, x[i] - y[i - oy], bw, &z[i]);
  return bw;
}

// Products by a small integer: the carry chain runs through a double-precision
// quotient for every word, too slow to wait for word after word.  Long
// operands go in blocks from the last word to the first; a block is cut into
// runs of equal length that advance side by side, the lowest from the carry
// out of the block below, the others from carry 0.  Afterwards the carry out
// of each run is added into the run above it, which goes on only while it
// changes words.  The words are the same as those of one chain from the last
// word to the first.  A block stays in the first-level cache.
constexpr int kMulRuns = 16;
constexpr int kMulRunWords = 256;
constexpr int kMulBlock = kMulRuns * kMulRunWords;

// od[i] = xd[i] * m + carry for i from hi - 1 down to lo, carry starting at
// cy, in words of R.  t = d * m + cy + 0.5 lies half a unit away from every
// multiple of R, so the truncated t * inv is the exact quotient while t stays
// below 2^52.
double MulChain(double R, double inv, double m, int lo, int hi, const BigWord* xd, BigWord* od,
                double cy) {
  for (int i = hi - 1; i >= lo; --i) {
    const double t = xd[i] * m + cy + 0.5;
    cy = static_cast<double>(static_cast<std::int64_t>(t * inv));
    od[i] = static_cast<BigWord>(t - cy * R);
  }
  return cy;
}

// Adds the carry cy into od from word i down to word lo; returns what is
// left of it.
double MulCarry(double R, double inv, int lo, int i, BigWord* od, double cy) {
  for (; cy != 0.0 && i >= lo; --i) {
    const double t = od[i] + cy + 0.5;
    cy = static_cast<double>(static_cast<std::int64_t>(t * inv));
    od[i] = static_cast<BigWord>(t - cy * R);
  }
  return cy;
}

#if defined(TESMORA_BIGNUM_SSE2)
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

// The runs of one block with two-lane registers; cy holds the carries into
// the runs and receives the carries out of them.
void MulRunsSse2(double R, double inv, double m, const BigWord* xd, BigWord* od, double* cy,
                 bool prefetch) {
  const __m128d vm = _mm_set1_pd(m);
  const __m128d vbias = _mm_set1_pd(R - 0.5 - kTwo52);
  const __m128d vinv = _mm_set1_pd(inv);
  const __m128d vr = _mm_set1_pd(R);
  const __m128d vfloor = _mm_set1_pd(kTwo52 - 0.5);
  const __m128d vshift = _mm_set1_pd(kTwo52);
  const __m128d vstate = _mm_set1_pd(kTwo52 + 1.0);
  // Carries of runs 4q, 4q + 1 in c[q][0], of runs 4q + 2, 4q + 3 in c[q][1].
  __m128d c[kQuads][2];
  for (int q = 0; q < kQuads; ++q) {
    c[q][0] = _mm_add_pd(_mm_loadu_pd(cy + 4 * q), vstate);
    c[q][1] = _mm_add_pd(_mm_loadu_pd(cy + 4 * q + 2), vstate);
  }
  for (int t = kMulRunWords - 4; t >= 0; t -= 4) {
    if (prefetch) PrefetchAbove(xd, od, t);
    __m128i col[kQuads][4];
    LoadColumns(xd, t, col);
    for (int j = 3; j >= 0; --j) {
      for (int q = 0; q < kQuads; ++q) {
        __m128i w[2];
        for (int h = 0; h < 2; ++h) {
          const __m128d d = _mm_cvtepi32_pd(h == 0 ? col[q][j] : _mm_shuffle_epi32(col[q][j], 0xEE));
          const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(d, vm), vbias), c[q][h]);
          c[q][h] = _mm_add_pd(_mm_mul_pd(v, vinv), vfloor);
          w[h] = _mm_cvttpd_epi32(_mm_sub_pd(v, _mm_mul_pd(_mm_sub_pd(c[q][h], vshift), vr)));
        }
        col[q][j] = _mm_unpacklo_epi64(w[0], w[1]);
      }
    }
    StoreColumns(col, t, od);
  }
  for (int q = 0; q < kQuads; ++q) {
    _mm_storeu_pd(cy + 4 * q, _mm_sub_pd(c[q][0], vstate));
    _mm_storeu_pd(cy + 4 * q + 2, _mm_sub_pd(c[q][1], vstate));
  }
}

#if defined(TESMORA_BIGNUM_AVX2)
// The same with four-lane registers, one quad per register, for processors
// that have them.  The operations and their rounding are the same.
__attribute__((target("avx2"))) void MulRunsAvx2(double R, double inv, double m,
                                                 const BigWord* xd, BigWord* od, double* cy,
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
#endif
#endif  // TESMORA_BIGNUM_SSE2

// One block of kMulBlock words from xd, od; returns its carry out.
// prefetch says whether kMulBlock words stand above xd and od.
double MulBlock(double R, double inv, double m, const BigWord* xd, BigWord* od, double cy_in,
                bool prefetch) {
  constexpr int len = kMulRunWords;
  double cy[kMulRuns] = {};
  cy[kMulRuns - 1] = cy_in;
#if defined(TESMORA_BIGNUM_SSE2)
#if defined(TESMORA_BIGNUM_AVX2)
  if (__builtin_cpu_supports("avx2")) {
    MulRunsAvx2(R, inv, m, xd, od, cy, prefetch);
  } else {
    MulRunsSse2(R, inv, m, xd, od, cy, prefetch);
  }
#else
  MulRunsSse2(R, inv, m, xd, od, cy, prefetch);
#endif
#else
  (void)prefetch;
  for (int t = len - 1; t >= 0; --t) {
    for (int k = 0; k < kMulRuns; ++k) {
      const int i = k * len + t;
      const double v = xd[i] * m + cy[k] + 0.5;
      cy[k] = static_cast<double>(static_cast<std::int64_t>(v * inv));
      od[i] = static_cast<BigWord>(v - cy[k] * R);
    }
  }
#endif
  for (int k = kMulRuns - 1; k > 0; --k) {
    cy[k - 1] += MulCarry(R, inv, (k - 1) * len, k * len - 1, od, cy[k]);
  }
  return cy[0];
}

// The digit words of xd * m into od (which may be xd) and the carry out of
// the top word.
double MulWords(double R, double inv, double m, int n, const BigWord* xd, BigWord* od) {
  // The blocks need t + R below 2^52, with t < R * m; R = 10000 allows any m.
  const int blocks = R * m + R < 4503599627370496.0 ? n / kMulBlock : 0;
  const int top = n - blocks * kMulBlock;  // words above the blocks
  double cy = 0.0;
  for (int k = blocks - 1; k >= 0; --k) {
    const int lo = top + k * kMulBlock;
    cy = MulBlock(R, inv, m, xd + lo, od + lo, cy, lo >= kMulBlock);
  }
  return MulChain(R, inv, m, 0, top, xd, od, cy);
}

}  // namespace

void BigZero(int n, int /*R*/, BigWord* x) {
  std::memset(x, 0, sizeof(BigWord) * (static_cast<std::size_t>(n) + 2));
}

void BigOne(int n, int R, BigWord* x) {
  BigZero(n, R, x);
  x[0] = 1;
  if (n > 0) x[2] = 1;
}

void BigRound(int n, int R, int k, BigWord* x) {
  if (k >= n) return;
  BigWord* d = x + 2;
  for (int i = k + 1; i < n; ++i) d[i] = 0;
  const BigWord w = d[k];
  d[k] = 0;
  if (2 * static_cast<std::int64_t>(w) < R) return;
  for (int i = k - 1; i >= 0; --i) {
    if (d[i] + 1 < R) {
      d[i] += 1;
      return;
    }
    d[i] = 0;
  }
  // Every kept word was R - 1: the number becomes one unit of the next word.
  d[0] = 1;
  x[1] = ExponentWord(static_cast<std::int64_t>(x[1]) + 1);
}

int BigCompareAbs(int n, const BigWord* x, const BigWord* y) {
  if (x[1] != y[1]) return x[1] > y[1] ? 1 : -1;
  for (int i = 2; i < n + 2; ++i) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
  }
  return 0;
}

void BigAdd(int n, int R, const BigWord* a, const BigWord* b, BigWord* out) {
  AddSigned(n, R, a, b, b[0], out);
}

void BigSub(int n, int R, const BigWord* a, const BigWord* b, BigWord* out) {
  AddSigned(n, R, a, b, -b[0], out);
}

void BigMulInt(int n, int R, const BigWord* x, std::int32_t m, BigWord* out) {
  int sign;
  double factor;
  if (m > 0) {
    sign = x[0];
    factor = m;
  } else if (m < 0) {
    sign = -x[0];
    factor = -static_cast<double>(m);
  } else {
    sign = 0;
    factor = 0.0;
  }
  out[0] = sign;
  WordsMulSmall(n, R, x + 1, factor, out + 1);
  if (sign == 0) out[1] = 0;
}

void BigHalve(int n, int R, const BigWord* x, BigWord* out) {
  const BigWord sign = x[0];
  const int s = x[2] == 1 ? 1 : 0;
  const BigWord exponent = ExponentWord(static_cast<std::int64_t>(x[1]) - s);
  const BigWord* xd = x + 2 + s;
  BigWord* od = out + 2;
  // Since R is even, the remainder carried into word j is the parity of the
  // word before it, and v / 2 splits into that word's half plus R/2.
  const BigWord half = R / 2;
  BigWord r = s;
  const int last = n - s;
  int j = 0;
#if defined(TESMORA_BIGNUM_SSE2)
  // Four words at a time; the remainders come from the words one place to
  // the left, the first of them from the group before.
  const __m128i halves = _mm_set1_epi32(half);
  const __m128i ones = _mm_set1_epi32(1);
  __m128i before = _mm_cvtsi32_si128(r);  // in lane 0, as the group before's lane 3
  for (; j + 4 <= last; j += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xd + j));
    const __m128i left = _mm_or_si128(_mm_slli_si128(v, 4), before);
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(left, ones));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(od + j),
                     _mm_add_epi32(_mm_srai_epi32(v, 1), _mm_and_si128(halves, odd)));
    before = _mm_srli_si128(v, 12);
  }
  r = _mm_cvtsi128_si32(before) & 1;
#endif
  for (; j < last; ++j) {
    const BigWord v = xd[j];
    od[j] = (v >> 1) + (r ? half : 0);
    r = v & 1;
  }
  if (s == 1) od[n - 1] = r ? half : 0;
  out[0] = sign;
  out[1] = exponent;
}

int WordsAddShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z) {
  if (s == 0 && x[0] + y[0] >= R) {
    // The sum certainly gains a word: write it one word to the right at once.
    // The carry starts as that of the last word pair, whose own sum is dropped.
    const BigWord cy = x[n - 1] + y[n - 1] >= R ? 1 : 0;
    AddWords(R, 1, 1, 1, n, x, y, z, cy);
    z[0] = 1;
    return 1;
  }
  const int sh = s < n ? s : n;
  // Words of y that fall below z[n-1] are ignored: no rounding, no carry.
  BigWord cy = AddWords(R, 0, sh, sh, n, x, y, z, 0);
  int i = sh - 1;
  for (; i >= 0 && cy != 0; --i) cy = AddStep(R, x[i], cy, &z[i]);
  if (z != x && i >= 0) std::memcpy(z, x, sizeof(BigWord) * (static_cast<std::size_t>(i) + 1));
  if (cy == 0) return 0;
  if (n > 1) std::memmove(z + 1, z, sizeof(BigWord) * (static_cast<std::size_t>(n) - 1));
  z[0] = 1;
  return 1;
}

int WordsSubShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z) {
  const int sh = s < n ? s : n;
  // Words of y that fall below z[n-1] are ignored: no borrow from them.
  BigWord b = SubWords(R, sh, sh, n, x, y, z);
  int i = sh - 1;
  for (; i >= 0 && b != 0; --i) b = SubStep(R, x[i], b, &z[i]);
  if (z != x && i >= 0) std::memcpy(z, x, sizeof(BigWord) * (static_cast<std::size_t>(i) + 1));
  int j = 0;
  while (j < n && z[j] == 0) ++j;
  if (j > 0 && j < n) {
    std::memmove(z, z + j, sizeof(BigWord) * (static_cast<std::size_t>(n) - j));
    std::memset(z + (n - j), 0, sizeof(BigWord) * static_cast<std::size_t>(j));
  }
  return j;
}

void WordsMulSmall(int n, double R, const BigWord* x, double m, BigWord* out) {
  const double inv = 1.0 / R;
  const std::int64_t exponent = x[0];
  const BigWord* xd = x + 1;
  BigWord* od = out + 1;
  // t = d * m + cy + 0.5 lies half a unit away from every multiple of R, so
  // the truncated t * inv is the exact quotient while t stays below 2^52.
  double cy = MulWords(R, inv, m, n, xd, od);
  int w = 0;
  for (double u = cy + 0.5; u > 1.0; u = u * inv) ++w;
  out[0] = ExponentWord(exponent + w);
  if (w == 0) return;
  // More carry words than digit words (only for n < 3): keep the top n words
  // of the carry, dropping the lower ones like every other truncated word.
  while (w > n) {
    cy = static_cast<double>(static_cast<std::int64_t>((cy + 0.5) * inv));
    --w;
  }
  for (int i = n - 1; i >= w; --i) od[i] = od[i - w];
  for (int i = w - 1; i >= 0; --i) {
    const double t = cy + 0.5;
    const double q = static_cast<double>(static_cast<std::int64_t>(t * inv));
    od[i] = static_cast<BigWord>(t - q * R);
    cy = q;
  }
}
