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
    BigWord cy = x[n - 1] + y[n - 1] >= R ? 1 : 0;
    for (int i = n - 1; i >= 1; --i) {
      const BigWord v = x[i - 1] + y[i - 1] + cy;
      cy = v >= R ? 1 : 0;
      z[i] = v - (cy ? R : 0);
    }
    z[0] = 1;
    return 1;
  }
  const int sh = s < n ? s : n;
  BigWord cy = 0;
  // Words of y that fall below z[n-1] are ignored: no rounding, no carry.
  for (int i = n - 1; i >= sh; --i) {
    const BigWord v = x[i] + y[i - sh] + cy;
    cy = v >= R ? 1 : 0;
    z[i] = v - (cy ? R : 0);
  }
  for (int i = sh - 1; i >= 0; --i) {
    const BigWord v = x[i] + cy;
    cy = v >= R ? 1 : 0;
    z[i] = v - (cy ? R : 0);
  }
  if (cy == 0) return 0;
  if (n > 1) std::memmove(z + 1, z, sizeof(BigWord) * (static_cast<std::size_t>(n) - 1));
  z[0] = 1;
  return 1;
}

int WordsSubShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z) {
  const int sh = s < n ? s : n;
  BigWord b = 0;
  // Words of y that fall below z[n-1] are ignored: no borrow from them.
  for (int i = n - 1; i >= sh; --i) {
    const BigWord v = x[i] - y[i - sh] - b;
    b = v < 0 ? 1 : 0;
    z[i] = v + (b ? R : 0);
  }
  for (int i = sh - 1; i >= 0; --i) {
    const BigWord v = x[i] - b;
    b = v < 0 ? 1 : 0;
    z[i] = v + (b ? R : 0);
  }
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
  double cy = 0.0;
  for (int i = n - 1; i >= 0; --i) {
    const double t = xd[i] * m + cy + 0.5;
    cy = static_cast<double>(static_cast<std::int64_t>(t * inv));
    od[i] = static_cast<BigWord>(t - cy * R);
  }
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
