// Products of BigNums by a small integer.
#include "bignum/mul_small.h"

#include <cstdint>

#include "bignum/exponent.h"
#include "bignum/word_kernels.h"
#include "cpu/parallel.h"

namespace tesmora {

namespace {

// Products by a small integer: the carry chain runs through a double-precision
// quotient for every word, too slow to wait for word after word.  Long
// operands go in blocks from the last word to the first; a block is cut into
// runs of equal length that advance side by side, the lowest from the carry
// out of the block below, the others from carry 0.  Afterwards the carry out
// of each run is added into the run above it, which goes on only while it
// changes words.  The words are the same as those of one chain from the last
// word to the first.  A block stays in the first-level cache.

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

// One block of kMulBlock words from xd, od; returns its carry out.
// prefetch says whether kMulBlock words stand above xd and od.
double MulBlock(double R, double inv, double m, const BigWord* xd, BigWord* od, double cy_in,
                bool prefetch) {
  constexpr int len = kMulRunWords;
  double cy[kMulRuns] = {};
  cy[kMulRuns - 1] = cy_in;
  CurrentWordKernels().mul_runs(R, inv, m, xd, od, cy, prefetch);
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

void BigMulInt(int n, int R, const BigWord* x, std::int64_t m, BigWord* out) {
  int sign;
  double factor;
  if (m > 0) {
    sign = x[0];
    factor = static_cast<double>(m);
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

}  // namespace tesmora
