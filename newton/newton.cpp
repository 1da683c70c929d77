// Reciprocal and square root by Newton iteration with precision doubling.
//
// A step at working length k (a power of two) works on m = min(n, k + 2)
// words.  Every approximation that enters a product of transform length k is
// first rounded to h = k/2 + 1 words, which is what one transform of length k
// multiplies.  Corrections are formed at q = max(m/2 + 1, m - h) words and
// added at m words; the words of a correction buffer beyond q are left from an
// earlier difference of the same step and land beyond the accurate part of the
// sum, where the next step corrects them or the final rounding drops them.
#include "newton/newton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fftmul/multiply.h"
#include "fftmul/samples.h"

namespace tesmora {

namespace {

constexpr int kSign = 0;
constexpr int kExponent = 1;
constexpr int kDigits = 2;

// Which operation the precision schedule drives.
enum class Newton { kInverse, kSqrt };

// Length at which a step forms its corrections.
int CorrectionLength(int m, int k) {
  const int h = k / 2 + 1;
  return std::max(m / 2 + 1, m - h);
}

// Runs the steps from length NewtonStartLength(R, L) up to L: each length is
// repeated while the agreement g of its step is short, with the stricter test
// applied once, at the first length that reaches L/8, but at most
// kMaxRepeats times: a step that agrees no better after that never will (a
// product gone wrong, on faulty hardware), and the schedule moves on rather
// than loop for ever; the caller's checks then find the wrong result.  The
// start values must already be in place.
void RunSchedule(Newton op, int n, int R, const BigWord* x, BigWord* a, BigWord* b, BigWord* t1,
                 BigWord* t2, int L, double* S1, double* S2, std::int32_t* index_table,
                 double* trig_table) {
  constexpr int kMaxRepeats = 4;
  int kept = 0;
  std::int64_t factor = 8;
  int k = NewtonStartLength(R, L);
  int repeats = 0;
  do {
    const int m = std::min(n, k + 2);
    const int g = op == Newton::kInverse
                      ? InverseStep(m, R, x, a, t1, t2, k, S1, S2, index_table, trig_table)
                      : SqrtStep(m, R, x, a, b, t1, k, S1, S2, index_table, trig_table, &kept);
    bool again;
    if (factor * k >= L) {
      factor = 0;
      again = 2 * g <= m - 2;
    } else {
      again = 3 * g < m - 2;
    }
    if (again && repeats < kMaxRepeats) {
      ++repeats;
    } else {
      repeats = 0;
      k *= 2;
    }
  } while (k <= L);
}

}  // namespace

int NewtonStartLength(int R, int L) {
  int k = 1;
  double v = R;
  do {
    v = v * v;
    k *= 2;
  } while (!(v * 0x1p-52 >= 1.0) && k < L);
  return k;
}

double WordsAsDouble(int m, int R, const BigWord* digits) {
  const double inv = 1.0 / R;
  double sum = 0.0;
  for (int i = m - 1; i >= 0; --i) {
    const double scaled = inv * sum;
    sum = scaled + digits[i];
  }
  return sum;
}

void DoubleToWords(int m, int R, double v, BigWord* digits) {
  for (int i = 0; i < m; ++i) {
    BigWord w = static_cast<BigWord>(v);
    if (w >= R) {
      w = R - 1;
      v = R;
    }
    digits[i] = w;
    const double rest = v - w;
    v = rest * R;
  }
}

void InverseStart(int m, int R, const BigWord* x, BigWord* y) {
  int e = -x[kExponent];
  double v = 1.0 / WordsAsDouble(m, R, x + kDigits);
  while (v < 1.0) {
    --e;
    v = v * R;
  }
  y[kSign] = x[kSign];
  y[kExponent] = e;
  DoubleToWords(m, R, v, y + kDigits);
}

void SqrtStart(int m, int R, const BigWord* x, BigWord* s, BigWord* y) {
  int e = x[kExponent];
  double v = WordsAsDouble(m, R, x + kDigits);
  if (e % 2 != 0) {
    e -= 1;
    v = v * R;
  }
  e /= 2;
  v = std::sqrt(v);
  if (v < 1.0) {
    --e;
    v = v * R;
  }
  s[kSign] = 1;
  s[kExponent] = e;
  DoubleToWords(m, R, v, s + kDigits);

  e = -e;
  double w = 1.0 / v;
  while (w < 1.0) {
    --e;
    w = w * R;
  }
  y[kSign] = 1;
  y[kExponent] = e;
  DoubleToWords(m, R, w, y + kDigits);
}

int InverseStep(int m, int R, const BigWord* x, BigWord* y, BigWord* t1, BigWord* t2, int k,
                double* S1, double* S2, std::int32_t* index_table, double* trig_table) {
  const int h = k / 2 + 1;
  const int q = CorrectionLength(m, k);
  BigRound(m, R, h, y);
  // x*y from both halves of x against the one split spectrum of y.
  FftMul(m, R, y, x, t1, k, S1, S2, index_table, trig_table);
  BigOne(m, R, t2);
  BigSub(m, R, t2, t1, t2);
  FftMulKept(m, R, S1, h, x, t1, k, S2, index_table, trig_table);
  BigSub(q, R, t2, t1, t2);  // r = 1 - x*y
  if (t2[kSign] == 0) {
    // Nothing to correct.  The words of t2 beyond q still hold the low words
    // of 1 - (head of x)*y, which a zero (exponent 0) would add unshifted.
    return k + 1;
  }
  const int g = -t2[kExponent];
  FftMulKept(q, R, S1, 0, t2, t2, k, S2, index_table, trig_table);  // y*r
  BigAdd(m, R, y, t2, y);
  return g;
}

int SqrtStep(int m, int R, const BigWord* x, BigWord* s, BigWord* y, BigWord* t, int k,
             double* S1, double* S2, std::int32_t* index_table, double* trig_table, int* kept) {
  const int h = k / 2 + 1;
  const int q = CorrectionLength(m, k);
  const int e = std::max(k / 2, 2);

  // y <- 2y - s*y^2 at q words; y^2 reuses the spectrum of y left by the
  // previous step when it was made at length e.
  BigRound(q, R, e / 2 + 1, y);
  if (*kept == e) {
    FftSquareKept(q, R, S1, t, e, index_table, trig_table);
  } else {
    FftSquare(q, R, y, t, e, S1, index_table, trig_table);
  }
  // s*y^2 and s^2 come out of one pass over the spectra; while y is updated,
  // the backward transform of s^2 runs beside the product's, each on the
  // thread that transformed its buffer forward.
  BigRound(m, R, h, s);
  FftMulSquareSpectrum(q, R, s, t, k, S1, S2, index_table, trig_table);
  FftPair(
      k, [&] { FftSamples(k, S1, index_table, trig_table); },
      [&] {
        FftToWords(q, R, k, S2, t, index_table, trig_table);
        BigSub(q, R, y, t, t);
        BigAdd(q, R, y, t, y);
      });

  // s <- s + y*(x - s^2)/2.
  SamplesToWords(m, R, k, S1, t);
  BigSub(m, R, x, t, t);
  int g;
  if (t[kSign] == 0) {
    g = k + 1;
  } else {
    g = x[kExponent] - t[kExponent];
    if (x[kDigits] > t[kDigits]) ++g;
  }
  BigRound(q, R, h, y);
  FftMul(q, R, y, t, t, k, S1, S2, index_table, trig_table);
  *kept = k;
  BigHalve(q, R, t, t);
  BigAdd(m, R, s, t, s);
  return g;
}

int BigInverse(int n, int R, const BigWord* x, BigWord* y, BigWord* t1, BigWord* t2, int L,
               double* S1, double* S2, std::int32_t* index_table, double* trig_table) {
  if (x[kSign] == 0) return -1;
  const int m = std::min(n, NewtonStartLength(R, L) + 2);
  InverseStart(m, R, x, y);
  RunSchedule(Newton::kInverse, n, R, x, y, nullptr, t1, t2, L, S1, S2, index_table, trig_table);
  return 0;
}

int BigSqrt(int n, int R, const BigWord* x, BigWord* s, BigWord* y, BigWord* t, int L, double* S1,
            double* S2, std::int32_t* index_table, double* trig_table) {
  if (x[kSign] < 0) return -1;
  if (x[kSign] == 0) {
    BigZero(n, R, s);
    return 0;
  }
  const int m = std::min(n, NewtonStartLength(R, L) + 2);
  SqrtStart(m, R, x, s, y);
  RunSchedule(Newton::kSqrt, n, R, x, s, y, t, nullptr, L, S1, S2, index_table, trig_table);
  return 0;
}

}  // namespace tesmora
