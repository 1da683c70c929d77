// Loading digit words as balanced samples and turning scaled convolutions back
// into rounded, normalised digit words.
#include "fftmul/samples.h"

#include <cmath>
#include <cstdint>

#include "fftmul/balance.h"
#include "fftmul/carry_pass.h"
#include "fftmul/roundoff.h"

namespace tesmora {

namespace {

// Truncation toward zero, as every float-to-integer step of the conversion does.
inline std::int64_t Trunc(double v) { return static_cast<std::int64_t>(v); }

}  // namespace

// Requires L a power of two >= 2, S of L + 2 doubles.  Loads
// k = min(L/2 + 1, n - start) digit words of x from word start as balanced
// samples (none when start >= n) and writes S but the samples above
// LoadedSamples(L).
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
  if (k > 1) {
    BalanceWords(R, L, k, d + start - 1, S);
  } else {
    for (int j = k + 1; j <= LoadedSamples(L); ++j) S[j] = 0.0;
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
  const carry_runs::Carry carry = CarryPass(radix, h, r2, 1, len, S + 1 - f, d, {w, v}, &peak);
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

}  // namespace tesmora
