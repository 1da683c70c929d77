// Elementary BigNum operations: every one is a single pass over at most n
// words, writes nothing beyond the sign, the exponent and the first n digit
// words, and reads every input word it needs before it overwrites it, so the
// output may be any of the inputs.
#include "bignum/bignum.h"

#include <cstdint>
#include <cstring>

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

// Long carry chains are cut into runs of equal length that advance side by
// side, each from carry 0, so that the processor overlaps their dependency
// chains; afterwards the carry out of each run is added into the run above
// it, which goes on only while it changes words.  The words are the same as
// those of one chain from the last word to the first.  Short operands use
// the one chain.
constexpr int kAddRuns = 4;
constexpr int kMulRuns = 8;
constexpr int kMinRunWords = 256;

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

// z[i] = x[i - ox] + y[i - oy] + carry for i from hi - 1 down to lo, carry
// starting at cy; returns the carry out of z[lo].
BigWord AddChain(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                 BigWord* z, BigWord cy) {
  for (int i = hi - 1; i >= lo; --i) cy = AddStep(R, x[i - ox] + y[i - oy], cy, &z[i]);
  return cy;
}

// As AddChain, in runs.  Each run reads only within its own words, except
// for its very last step when ox or oy is 1; those sums are read before
// anything is written.  An output over y with oy > 1 must use AddChain.
BigWord AddRuns(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                BigWord* z, BigWord cy_in) {
  const int len = (hi - lo) / kAddRuns;
  BigWord top[kAddRuns];  // each run's most significant sum
  for (int k = 0; k < kAddRuns; ++k) {
    const int i = lo + k * len;
    top[k] = x[i - ox] + y[i - oy];
  }
  BigWord cy[kAddRuns] = {};
  cy[kAddRuns - 1] = AddChain(R, ox, oy, lo + kAddRuns * len, hi, x, y, z, cy_in);
  for (int t = len - 1; t >= 1; --t) {
    for (int k = 0; k < kAddRuns; ++k) {
      const int i = lo + k * len + t;
      cy[k] = AddStep(R, x[i - ox] + y[i - oy], cy[k], &z[i]);
    }
  }
  for (int k = 0; k < kAddRuns; ++k) cy[k] = AddStep(R, top[k], cy[k], &z[lo + k * len]);
  // A run's sum from carry 0 stays below 2 R^len - 1, so adding the carry of
  // the run below it gives a carry of at most 1 in all.
  for (int k = kAddRuns - 1; k > 0; --k) {
    BigWord c = cy[k];
    for (int i = lo + k * len - 1; c != 0 && i >= lo + (k - 1) * len; --i) {
      c = AddStep(R, z[i], c, &z[i]);
    }
    cy[k - 1] += c;
  }
  return cy[0];
}

BigWord AddWords(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                 BigWord* z, BigWord cy) {
  const bool apart = z != y || oy <= 1;
  if (apart && hi - lo >= kAddRuns * kMinRunWords) return AddRuns(R, ox, oy, lo, hi, x, y, z, cy);
  return AddChain(R, ox, oy, lo, hi, x, y, z, cy);
}

// z[i] = x[i] - y[i - oy] - borrow for i from hi - 1 down to lo; returns the
// borrow out of z[lo].
BigWord SubChain(BigWord R, int oy, int lo, int hi, const BigWord* x, const BigWord* y, BigWord* z,
                 BigWord b) {
  for (int i = hi - 1; i >= lo; --i) b = SubStep(R, x[i] - y[i - oy], b, &z[i]);
  return b;
}

// As SubChain, in runs; each run reads only within its own words.
BigWord SubRuns(BigWord R, int oy, int lo, int hi, const BigWord* x, const BigWord* y, BigWord* z) {
  const int len = (hi - lo) / kAddRuns;
  BigWord b[kAddRuns] = {};
  b[kAddRuns - 1] = SubChain(R, oy, lo + kAddRuns * len, hi, x, y, z, 0);
  for (int t = len - 1; t >= 0; --t) {
    for (int k = 0; k < kAddRuns; ++k) {
      const int i = lo + k * len + t;
      b[k] = SubStep(R, x[i] - y[i - oy], b[k], &z[i]);
    }
  }
  // A run's difference from borrow 0 is above -R^len, so taking the borrow of
  // the run below it gives a borrow of at most 1 in all.
  for (int k = kAddRuns - 1; k > 0; --k) {
    BigWord c = b[k];
    for (int i = lo + k * len - 1; c != 0 && i >= lo + (k - 1) * len; --i) {
      c = SubStep(R, z[i], c, &z[i]);
    }
    b[k - 1] += c;
  }
  return b[0];
}

BigWord SubWords(BigWord R, int oy, int lo, int hi, const BigWord* x, const BigWord* y, BigWord* z) {
  const bool apart = z != y || oy == 0;
  if (apart && hi - lo >= kAddRuns * kMinRunWords) return SubRuns(R, oy, lo, hi, x, y, z);
  return SubChain(R, oy, lo, hi, x, y, z, 0);
}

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

// The digit words of xd * m into od (which may be xd) and the carry out of
// the top word.
double MulWords(double R, double inv, double m, int n, const BigWord* xd, BigWord* od) {
  if (n < kMulRuns * kMinRunWords) return MulChain(R, inv, m, 0, n, xd, od, 0.0);
  const int len = n / kMulRuns;
  double cy[kMulRuns] = {};
  cy[kMulRuns - 1] = MulChain(R, inv, m, kMulRuns * len, n, xd, od, 0.0);
  for (int t = len - 1; t >= 0; --t) {
    for (int k = 0; k < kMulRuns; ++k) {
      const int i = k * len + t;
      const double v = xd[i] * m + cy[k] + 0.5;
      cy[k] = static_cast<double>(static_cast<std::int64_t>(v * inv));
      od[i] = static_cast<BigWord>(v - cy[k] * R);
    }
  }
  for (int k = kMulRuns - 1; k > 0; --k) {
    cy[k - 1] += MulCarry(R, inv, (k - 1) * len, k * len - 1, od, cy[k]);
  }
  return cy[0];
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
  for (int j = 0; j < last; ++j) {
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
