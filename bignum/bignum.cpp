// The BigNum operations that pass over the words once without carries
// running far: zero, one, rounding, comparing, halving.  Clearing and
// comparing long numbers are shared among the pool's threads.
#include "bignum/bignum.h"

#include <cstdint>

#include "bignum/exponent.h"
#include "bignum/word_kernels.h"
#include "bignum/word_parts.h"
#include "cpu/parallel.h"

namespace tesmora {

void BigZero(int n, int /*R*/, BigWord* x) { WordsClear(n + 2, x); }

void BigOne(int n, int R, BigWord* x) {
  BigZero(n, R, x);
  x[0] = 1;
  if (n > 0) x[2] = 1;
}

void BigCopy(int n, int, const BigWord* x, BigWord* out) {
  if (x != out) WordsCopy(n + 2, x, out);
}

void BigRound(int n, int R, int k, BigWord* x) {
  if (k >= n) return;
  BigWord* d = x + 2;
  WordsClear(n - k - 1, d + k + 1);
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
  const int i = FirstDifference(2, n + 2, x, y);
  if (i == n + 2) return 0;
  return x[i] > y[i] ? 1 : -1;
}

void BigHalve(int n, int R, const BigWord* x, BigWord* out) {
  const BigWord sign = x[0];
  const int s = x[2] == 1 ? 1 : 0;
  const BigWord exponent = ExponentWord(static_cast<std::int64_t>(x[1]) - s);
  const BigWord* xd = x + 2 + s;
  BigWord* od = out + 2;
  // The remainder carried into a word is the parity of the word before it.
  const BigWord half = R / 2;
  BigWord r = s;
  const int last = n - s;
  const int j = CurrentWordKernels().halve_groups(half, last, xd, od, &r);
  PlainWordKernels().halve_groups(half, last - j, xd + j, od + j, &r);  // the words after a group
  if (s == 1) od[n - 1] = r ? half : 0;
  out[0] = sign;
  out[1] = exponent;
}

}  // namespace tesmora
