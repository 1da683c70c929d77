// Loading digit words as balanced samples and turning scaled convolutions back
// into rounded, normalised digit words.
#include "fftmul/samples.h"

#include "fft/parallel.h"
#include "fftmul/carry_runs.h"
#include "fftmul/roundoff.h"

#include <cmath>
#include <cstdint>

#if defined(TESMORA_VECTOR_CARRY)
#include "fft/avx512_intrinsics.h"
#endif

namespace {

// Truncation toward zero, as every float-to-integer step of the conversion does.
inline std::int64_t Trunc(double v) { return static_cast<std::int64_t>(v); }

using carry_runs::Carry;
using carry_runs::kRunWords;
using carry_runs::kWarmUp;

// One position of the carry pass: x is h times the position's sample.
// Returns the digit word and moves the carries one position up.
inline BigWord CarryStep(double radix, double r2, double x, Carry* c) {
  const double A = (x + static_cast<double>(c->w) + 0.5) * r2;
  const std::int64_t B = Trunc(A) - 1;
  const double A2 = (A - static_cast<double>(B)) * radix;
  const std::int64_t t = Trunc(A2);
  const BigWord word = static_cast<BigWord>(Trunc((A2 - static_cast<double>(t)) * radix));
  c->w = c->v + t;
  c->v = B;
  return word;
}

// d[q] for q = hi - 1 down to lo from samples s[q] (position q's sample),
// starting from carry c; returns the carry out of d[lo].  Raises *peak to the
// round-off distance of every scaled sample.
Carry CarryRun(double radix, double h, double r2, int lo, int hi, const double* s, BigWord* d,
               Carry c, double* peak) {
  double far = *peak;
  for (int q = hi - 1; q >= lo; --q) {
    const double x = h * s[q];
    const double distance = RoundoffDistance(x);
    if (distance > far) far = distance;
    d[q] = CarryStep(radix, r2, x, &c);
  }
  *peak = far;
  return c;
}

// The carry pass cut into runs that advance side by side, so that the
// processor overlaps their long dependency chains (the kernels of
// carry_runs.h).  Every run but the first of a block starts from a guess: the
// carry that kWarmUp positions above it produce from the block's true carry,
// which is almost always the true carry, since a carry shrinks by a factor of
// about R per position.  Afterwards each guess is compared with the true
// carry out of the run before it; a run whose guess was wrong is done again
// from the true carry.  A run fed the same carry form reads the same samples,
// so every word is the word of the single chain.
constexpr int kMaxPasses = 3;
constexpr int kMinRunWords = 8;

#if defined(TESMORA_VECTOR_CARRY)
// Balances the words w[j] of positions j = hi down to lo, eight at a time,
// into S[j]; *carry is the carry into position hi before and the carry out of
// the last position done after.  Returns the position below the last one done.
// Within eight words the carry into a position is the one its upper neighbour
// generates by itself (a word of R/2 or more), unless that neighbour is
// R/2 - 1, which passes an incoming carry on; such rare groups go word by
// word.  The last few words are left to the caller.
__attribute__((target("avx2"))) int BalanceAvx2(int R, int hi, int lo, const BigWord* w,
                                                double* S, int* carry) {
  const __m256i below_half = _mm256_set1_epi32(R / 2 - 1);
  const __m256i radix = _mm256_set1_epi32(R);
  const __m256i up = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
  int j = hi;
  for (; j - 7 >= lo; j -= 8) {
    const int b = j - 7;  // positions b .. b + 7, lane i holding position b + i
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + b));
    // Lanes 1 .. 7 feed the carries of lanes 0 .. 6.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(words, below_half))) & 0xFE) {
      for (int q = j; q >= b; --q) {
        const int f = w[q] + *carry;
        *carry = f >= R / 2 ? 1 : 0;
        S[q] = static_cast<double>(f - (R & -*carry));
      }
      continue;
    }
    const __m256i generate = _mm256_srli_epi32(_mm256_cmpgt_epi32(words, below_half), 31);
    __m256i in = _mm256_permutevar8x32_epi32(generate, up);
    in = _mm256_blend_epi32(in, _mm256_set1_epi32(*carry), 0x80);
    const __m256i f = _mm256_add_epi32(words, in);
    const __m256i over = _mm256_cmpgt_epi32(f, below_half);
    const __m256i balanced = _mm256_sub_epi32(f, _mm256_and_si256(radix, over));
    _mm256_storeu_pd(S + b, _mm256_cvtepi32_pd(_mm256_castsi256_si128(balanced)));
    _mm256_storeu_pd(S + b + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(balanced, 1)));
    *carry = _mm256_extract_epi32(over, 0) & 1;
  }
  return j;
}

// As BalanceAvx2, sixteen words at a time and with no word-by-word groups:
// with the words taken in reverse, so that bit k stands for the k-th position
// from hi down, g the words of R/2 or more and p those of R/2 - 1, the carry
// into position k is bit k of (g | p) + g + carry, exclusive-or p (a binary
// adder's carries), and bit 16 is the carry out of the group.
__attribute__((target("avx512f"))) int BalanceAvx512(int R, int hi, int lo, const BigWord* w,
                                                  double* S, int* carry) {
  const __m512i reverse =
      _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i below_half = _mm512_set1_epi32(R / 2 - 1);
  const __m512i radix = _mm512_set1_epi32(R);
  const __m512i one = _mm512_set1_epi32(1);
  std::uint32_t c = static_cast<std::uint32_t>(*carry);
  int j = hi;
  for (; j - 15 >= lo; j -= 16) {
    const int b = j - 15;  // positions b .. b + 15
    const __m512i words = _mm512_permutexvar_epi32(reverse, _mm512_loadu_si512(w + b));
    const std::uint32_t g = _mm512_cmpgt_epi32_mask(words, below_half);
    const std::uint32_t p = _mm512_cmpeq_epi32_mask(words, below_half);
    const std::uint32_t sum = (g | p) + g + c;
    const __m512i f = _mm512_mask_add_epi32(words, static_cast<__mmask16>(sum ^ p), words, one);
    const __m512i balanced = _mm512_permutexvar_epi32(
        reverse, _mm512_mask_sub_epi32(f, _mm512_cmpgt_epi32_mask(f, below_half), f, radix));
    _mm512_storeu_pd(S + b, _mm512_cvtepi32_pd(_mm512_castsi512_si256(balanced)));
    _mm512_storeu_pd(S + b + 8, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(balanced, 1)));
    c = sum >> 16;
  }
  *carry = static_cast<int>(c);
  return j;
}
#endif


template <int kRuns>
Carry CarrySideBySide(carry_runs::AdvanceFn advance, double radix, double h, double r2, int lo,
                      int hi, const double* s, BigWord* d, Carry c, double* peak) {
  for (;;) {
    // Full blocks, then one of shorter runs, then the last words one by one.
    int rw = kRunWords;
    if (hi - lo < kRuns * rw + kWarmUp) rw = (hi - lo - kWarmUp) / kRuns;
    if (rw < kMinRunWords) break;
    Carry carry[kRuns];
    Carry start[kRuns];
    start[0] = carry[0] = c;
    *peak = advance(radix, h, r2, rw, hi, s, d, carry, start, *peak);
    // Where a guess was wrong, the runs from there on are done again side by
    // side from new guesses, two kinds in turn.  First every run whose guess
    // disagrees with the carry out of the run before it takes that carry:
    // right wherever the misses stay within their runs, as the lone misses by
    // one in long stretches of 9999 words do.  Then each guess from the first
    // wrong one on is moved by that run's error: in a stretch of exact zero
    // words, where the error would otherwise turn every word into R - 1, all
    // runs miss by the same carry.  Each pass gets at least one more run
    // right; after a few, the rest go one after another.
    for (int pass = 0;; ++pass) {
      int bad = 1;
      while (bad < kRuns && start[bad] == carry[bad - 1]) ++bad;
      if (bad == kRuns) break;
      if (pass == kMaxPasses) {
        for (int k = bad; k < kRuns; ++k) {
          if (start[k] == carry[k - 1]) continue;
          const int top = hi - k * rw;
          start[k] = carry[k - 1];
          carry[k] = CarryRun(radix, h, r2, top - rw, top, s, d, start[k], peak);
        }
        break;
      }
      if (pass % 2 == 0) {
        for (int k = bad; k < kRuns; ++k) {
          if (!(start[k] == carry[k - 1])) start[k] = carry[k - 1];
        }
      } else {
        const Carry miss{carry[bad - 1].w - start[bad].w, carry[bad - 1].v - start[bad].v};
        start[bad] = carry[bad - 1];
        for (int k = bad + 1; k < kRuns; ++k) start[k] = {start[k].w + miss.w, start[k].v + miss.v};
      }
      // Runs before bad start where they started and write the same words.
      for (int k = 0; k < kRuns; ++k) carry[k] = start[k];
      *peak = advance(radix, h, r2, rw, hi, s, d, carry, nullptr, *peak);
    }
    c = carry[kRuns - 1];
    hi -= kRuns * rw;
  }
  return CarryRun(radix, h, r2, lo, hi, s, d, c, peak);
}

// The fastest form of the side-by-side pass that the active level allows;
// the single chain where the processor has no vector kernel.
Carry CarryFast(double radix, double h, double r2, int lo, int hi, const double* s, BigWord* d,
                Carry c, double* peak) {
#if defined(TESMORA_VECTOR_CARRY)
  if (ActiveSimdLevel() == SimdLevel::kAvx512) {
    return CarrySideBySide<carry_runs::kAvx512Runs>(carry_runs::AdvanceAvx512, radix, h, r2, lo,
                                                    hi, s, d, c, peak);
  }
  if (ActiveSimdLevel() == SimdLevel::kAvx2) {
    return CarrySideBySide<carry_runs::kAvx2Runs>(carry_runs::AdvanceAvx2, radix, h, r2, lo, hi,
                                                  s, d, c, peak);
  }
#endif
  return CarryRun(radix, h, r2, lo, hi, s, d, c, peak);
}

// The carry pass shared among the threads of the active pool: the positions
// are cut into parts, one a thread, run side by side as above; every part but
// the first starts from the guess of a warm-up and is done again from the true
// carry when its guess was wrong.
constexpr int kMinPartWords = 1 << 14;

Carry CarryInParts(double radix, double h, double r2, int lo, int hi, const double* s, BigWord* d,
                   Carry c, double* peak) {
  const WorkPool* pool = ActivePool();
  const int threads = pool == nullptr ? 1 : pool->threads();
  constexpr int kMaxParts = 64;
  int parts = (hi - lo) / kMinPartWords;
  if (parts > threads) parts = threads;
  if (parts > kMaxParts) parts = kMaxParts;
  if (parts <= 1) return CarryFast(radix, h, r2, lo, hi, s, d, c, peak);
  const int size = (hi - lo) / parts;  // part k covers top(k) - size .. top(k), the last to lo
  auto top = [&](int k) { return hi - k * size; };
  auto bottom = [&](int k) { return k == parts - 1 ? lo : hi - (k + 1) * size; };
  Carry guess[kMaxParts];
  Carry out[kMaxParts];
  double far[kMaxParts];
  const Carry none{static_cast<std::int64_t>(radix), -1};
  ParallelFor(parts, [&](int k) {
    Carry start = c;
    if (k > 0) {
      start = none;
      for (int q = top(k) + kWarmUp - 1; q >= top(k); --q) CarryStep(radix, r2, h * s[q], &start);
      guess[k] = start;
    }
    far[k] = *peak;
    out[k] = CarryFast(radix, h, r2, bottom(k), top(k), s, d, start, &far[k]);
  });
  Carry truth = out[0];
  for (int k = 1; k < parts; ++k) {
    if (!(guess[k] == truth)) {
      out[k] = CarryFast(radix, h, r2, bottom(k), top(k), s, d, truth, &far[k]);
    }
    truth = out[k];
  }
  for (int k = 0; k < parts; ++k) {
    if (far[k] > *peak) *peak = far[k];
  }
  return truth;
}

// The fast form of a load's samples 2 .. L from its words w[2] .. w[k] (w[j]
// for position j), shared among the pool's threads in parts.  The carry into
// a position is exact without the positions below it: it is 1 when the
// nearest word above that is not R/2 - 1 is R/2 or more (a word of R/2 - 1
// passes a carry on), and 0 when there is none.  So every part starts from
// its true carry, and the words are those of the single chain.
constexpr int kMinLoadPart = 1 << 15;

void LoadInParts(int R, int L, int k, const BigWord* w, double* S) {
  const WorkPool* pool = ActivePool();
  const int threads = pool == nullptr ? 1 : pool->threads();
  int parts = (L - 1) / kMinLoadPart;
  if (parts > threads) parts = threads;
  if (parts < 1) parts = 1;
  const int half = R / 2;
  ParallelFor(parts, [&](int part) {
    // Part p zeroes its share of positions k + 1 .. L and balances its share
    // of 2 .. k, each share counted from the top, the last part the lowest.
    const int zero_size = (L - k) / parts;
    const int zero_hi = L - part * zero_size;
    const int zero_lo = part == parts - 1 ? k + 1 : zero_hi - zero_size + 1;
    for (int j = zero_hi; j >= zero_lo; --j) S[j] = 0.0;
    const int size = (k - 1) / parts;
    const int hi = k - part * size;
    const int lo = part == parts - 1 ? 2 : hi - size + 1;
    if (hi < lo) return;
    int carry = 0;
    for (int j = hi + 1; j <= k; ++j) {
      if (w[j] == half - 1) continue;
      carry = w[j] >= half ? 1 : 0;
      break;
    }
    // Sample 2 takes the last carry unbalanced: sample 1 stays the exact
    // leading word that the lead slot mirrors.
    const int stop = lo < 3 ? 3 : lo;
    int j = hi;
#if defined(TESMORA_VECTOR_CARRY)
    if (ActiveSimdLevel() == SimdLevel::kAvx512) j = BalanceAvx512(R, j, stop, w, S, &carry);
    j = BalanceAvx2(R, j, stop, w, S, &carry);
#endif
    for (; j >= stop; --j) {
      const int f = w[j] + carry;
      carry = f >= half ? 1 : 0;
      S[j] = static_cast<double>(f - (R & -carry));
    }
    if (lo == 2) S[2] = static_cast<double>(w[2] + carry);
  });
}

}  // namespace

// Requires L a power of two >= 2, S of L + 2 doubles.  Loads
// k = min(L/2 + 1, n - start) digit words of x from word start as balanced
// samples (none when start >= n) and writes all of S.
void WordsToSamples(int n, int R, int L, int start, const BigWord* x, double* S) {
  const BigWord* d = x + 2;
  int lead = 0;
  int k = 0;
  if (start < n) {
    lead = d[start];
    k = (L >> 1) + 1;
    if (n - start < k) k = n - start;
  }
  S[L + 1] = static_cast<double>(x[0] * lead);
  if (ActiveSimdLevel() != SimdLevel::kPlain && k > 1) {
    LoadInParts(R, L, k, d + start - 1, S);
  } else {
    for (int j = k + 1; j <= L; ++j) S[j] = 0.0;
    if (k > 1) {
      // Balance from the last loaded word upward; the carry stops at sample
      // 2 so that sample 1 stays the exact leading word that the lead slot
      // mirrors.
      const int half = R / 2;
      int carry = 0;
      for (int j = k; j >= 3; --j) {
        const int f = d[start + j - 1] + carry;
        carry = f >= half ? 1 : 0;
        S[j] = static_cast<double>(f - (R & -carry));
      }
      S[2] = static_cast<double>(d[start + 1] + carry);
    }
  }
  S[1] = static_cast<double>(lead);
  S[0] = static_cast<double>(x[1] - start);
}

// Requires S to hold a back-transformed spectral product, count >= 1.  Writes
// words 0 .. count + 1 of out: the product rounded to count digit words.
// Samples 1 and L + 1 of S are rewritten.  Raises the round-off watch to the
// largest distance of a scaled sample it reads from its nearest integer.
void SamplesToWords(int count, int R, int L, double* S, BigWord* out) {
  BigWord* d = out + 2;
  const double radix = static_cast<double>(R);
  const double h = 2.0 / static_cast<double>(L);
  const double r1 = 1.0 / radix;
  const double r2 = r1 * r1;

  // The lead slot is the exact value of position 0; when it fills two words
  // the result starts one word higher (lead carry f).
  const double Q = S[L + 1];
  const double absQ = std::fabs(Q);
  int f = (absQ + 0.5 >= radix) ? 1 : 0;

  // Separate positions 0 and L, which the cyclic convolution has folded together.
  const double M = static_cast<double>(L) * 0.5 * absQ;
  S[L + 1] = S[1] - M;
  S[1] = M;

  int len = count;
  if (L + f + 1 < count) {
    len = L + f + 1;
    for (int q = len; q < count; ++q) d[q] = 0;
  }

  // Dropped positions, summed only while their weight still counts in a double.
  double sum = 0.0;
  double g = 1.0;
  double peak = 0.0;  // the round-off watch of this conversion
  for (int j = len + 1 - f; j <= L + 1; ++j) {
    const double distance = RoundoffDistance(h * S[j]);
    if (distance > peak) peak = distance;
    sum = sum + g * S[j];
    g = g * r1;
    if (g < 0x1p-52) break;
  }

  // w carries into the last kept position, v into the one before it; together
  // they are the dropped value rounded to a unit of the last kept position.
  const double u = (h * sum + 0.5) * r2;
  std::int64_t v = Trunc(u) - 1;
  std::int64_t w = Trunc((u - static_cast<double>(v)) * radix + 0.5);

  // A - B lies in (0, 2), so the truncations act as floors even for negative
  // positions: t + v goes one position up, B two positions up.
  Carry carry{w, v};
  if (ActiveSimdLevel() == SimdLevel::kPlain) {
    carry = CarryRun(radix, h, r2, 1, len, S + 1 - f, d, carry, &peak);
  } else {
    carry = CarryInParts(radix, h, r2, 1, len, S + 1 - f, d, carry, &peak);
  }
  RaiseRoundoffPeak(peak);
  w = carry.w;
  v = carry.v;

  double A = radix * static_cast<double>(v) + static_cast<double>(w) + 0.5;
  if (f == 0) A = A + h * S[1];
  const std::int64_t top = Trunc(r1 * A);
  d[0] = static_cast<BigWord>(Trunc(A - radix * static_cast<double>(top)));
  if (top > 0) {
    // The carry lifted the leading word to R or beyond: shift in one word.
    for (int q = count - 1; q >= 1; --q) d[q] = d[q - 1];
    d[0] = static_cast<BigWord>(top);
    ++f;
  }

  // floor(exponent slot + f), also for negative exponents.
  const double D = static_cast<double>(f) + S[0] + 0.5;
  const std::int64_t e = Trunc(D) - 1;
  out[1] = static_cast<BigWord>(e + Trunc(D - static_cast<double>(e)));
  out[0] = (Q > 0.5) ? 1 : -1;
  if (d[0] == 0) {
    out[0] = 0;
    out[1] = 0;
  }
}
