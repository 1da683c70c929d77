// Sums and differences of BigNums: a single pass from the last word to the
// first, the groups of the current level's kernels where they fit.  Every
// input word is read before its place in the output is written, so the
// output may be any of the inputs.
#include "bignum/add.h"

#include <cstdint>
#include <cstring>

#include "bignum/exponent.h"
#include "bignum/word_kernels.h"
#include "bignum/word_steps.h"
#include "fft/parallel.h"

namespace tesmora {

namespace {

// Word shift for an exponent difference; any difference of n or more drops
// the whole shifted operand, so it is clamped to n.
int ShiftWords(int n, std::int64_t e) { return e < n ? static_cast<int>(e) : n; }

// z[i] = x[i - ox] + y[i - oy] + carry for i from hi - 1 down to lo, carry
// starting at cy; returns the carry out of z[lo].
BigWord AddWords(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
                 BigWord* z, BigWord cy) {
  int i = WordKernelsFor(CurrentContext().level).add_groups(R, ox, oy, lo, hi, x, y, z, &cy);
  for (--i; i >= lo; --i) cy = AddStep(R, x[i - ox] + y[i - oy], cy, &z[i]);
  return cy;
}

// z[i] = x[i] - y[i - oy] - borrow for i from hi - 1 down to lo, borrow
// starting at 0; returns the borrow out of z[lo].
BigWord SubWords(BigWord R, int oy, int lo, int hi, const BigWord* x, const BigWord* y, BigWord* z) {
  BigWord bw = 0;
  int i = WordKernelsFor(CurrentContext().level).sub_groups(R, 0, oy, lo, hi, x, y, z, &bw);
  for (--i; i >= lo; --i) bw = SubStep(R, x[i] - y[i - oy], bw, &z[i]);
  return bw;
}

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

void BigAdd(int n, int R, const BigWord* a, const BigWord* b, BigWord* out) {
  AddSigned(n, R, a, b, b[0], out);
}

void BigSub(int n, int R, const BigWord* a, const BigWord* b, BigWord* out) {
  AddSigned(n, R, a, b, -b[0], out);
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

}  // namespace tesmora
