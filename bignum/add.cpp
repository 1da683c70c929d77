// Sums and differences of BigNums: a pass from the last word to the first,
// the groups of the current level's kernels where they fit, long passes
// shared among the pool's threads.  The words are those of a single chain,
// in which every input word is read before its place in the output is
// written, so the output may be any of the inputs.
#include "bignum/add.h"

#include <cstdint>
#include <cstring>

#include "bignum/exponent.h"
#include "bignum/word_kernels.h"
#include "bignum/word_parts.h"
#include "bignum/word_steps.h"
#include "cpu/parallel.h"

namespace tesmora {

namespace {

// Word shift for an exponent difference; any difference of n or more drops
// the whole shifted operand, so it is clamped to n.
int ShiftWords(int n, std::int64_t e) { return e < n ? static_cast<int>(e) : n; }

// One step of a sum (kSub false) or a difference (kSub true): *z = a + b + c
// or a - b - c, reduced into 0 .. R - 1; returns the carry (borrow).
template <bool kSub>
BigWord Step(BigWord R, BigWord a, BigWord b, BigWord c, BigWord* z) {
  return kSub ? SubStep(R, a - b, c, z) : AddStep(R, a + b, c, z);
}

// z[i] = x[i - ox] + y[i - oy] + carry (x[i - ox] - y[i - oy] - borrow) for i
// from hi - 1 down to lo in one chain, starting at c; returns the carry
// (borrow) out of z[lo].  Reads every input word before writing its place.
template <bool kSub>
BigWord Chain(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
              BigWord* z, BigWord c) {
  const auto groups = kSub ? &WordKernels::sub_groups : &WordKernels::add_groups;
  const int i = (CurrentWordKernels().*groups)(R, ox, oy, lo, hi, x, y, z, &c);
  // The words below a group, a word at a time.
  (PlainWordKernels().*groups)(R, ox, oy, lo, i, x, y, z, &c);
  return c;
}

// Most words in front of its own place that a shared pass reads of an
// operand that is the output itself: they are kept aside at each edge
// between parts before the parts start.
constexpr int kMaxKept = 4;

// Whether a shared pass may read p[i - o] for z[i], i in lo .. hi - 1: the
// words read lie apart from those written, or p is z read at most kMaxKept
// words in front (*kept is then raised to o).
bool Shareable(const BigWord* p, int o, int lo, int hi, const BigWord* z, int* kept) {
  if (p == z) {
    if (o > kMaxKept) return false;
    if (o > *kept) *kept = o;
    return true;
  }
  const auto read = reinterpret_cast<std::uintptr_t>(p + (lo - o));
  const auto write = reinterpret_cast<std::uintptr_t>(z + lo);
  const auto bytes = sizeof(BigWord) * static_cast<std::size_t>(hi - lo);
  return read + bytes <= write || write + bytes <= read;
}

// The words and the carry (borrow) of Chain, with the same aliasing allowed:
// shared among the pool's threads when the pass is long and every operand
// lies apart from z or is z read at most kMaxKept words in front; in one
// chain otherwise.
//
// The parts run side by side, each from carry 0 but the last words' part,
// which starts from c; a part's front words that read words of the part
// before it take them from a copy made before the parts start.  Then, from
// the last part to the first, a part whose true carry is 1 takes it from its
// last word up while the carry goes on (a sum word R - 1 turns to 0, a
// difference word 0 to R - 1: usually one word), and passes it on when it
// runs through the whole part, which then had no carry of its own.
template <bool kSub>
BigWord ChainInParts(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x,
                     const BigWord* y, BigWord* z, BigWord c) {
  const int parts = WordParts(hi - lo);
  int kept = 0;
  if (parts <= 1 || !Shareable(x, ox, lo, hi, z, &kept) || !Shareable(y, oy, lo, hi, z, &kept)) {
    return Chain<kSub>(R, ox, oy, lo, hi, x, y, z, c);
  }
  // The k-th part covers bottom(k) .. top(k) - 1: part 0 the last words, the last part
  // the first ones.
  const int size = (hi - lo) / parts;
  auto top = [&](int k) { return hi - k * size; };
  auto bottom = [&](int k) { return k == parts - 1 ? lo : hi - (k + 1) * size; };
  // front[k][j] = z[bottom(k) - kept + j]: words of part k + 1 that part k reads.
  BigWord front[kMaxParts][kMaxKept];
  for (int k = 0; k < parts - 1; ++k) {
    for (int j = 0; j < kept; ++j) front[k][j] = z[bottom(k) - kept + j];
  }
  BigWord out[kMaxParts];
  ParallelFor(parts, [&](int k) {
    const int b = bottom(k);
    const int own = k == parts - 1 ? b : b + kept;
    BigWord cy = Chain<kSub>(R, ox, oy, own, top(k), x, y, z, k == 0 ? c : 0);
    auto word = [&](const BigWord* p, int t) {
      return p == z && t < b ? front[k][t - b + kept] : p[t];
    };
    for (int i = own - 1; i >= b; --i) {
      cy = Step<kSub>(R, word(x, i - ox), word(y, i - oy), cy, &z[i]);
    }
    out[k] = cy;
  });
  BigWord carry = out[0];
  for (int k = 1; k < parts; ++k) {
    for (int i = top(k) - 1; carry != 0 && i >= bottom(k); --i) {
      carry = Step<kSub>(R, z[i], 0, carry, &z[i]);
    }
    carry += out[k];
  }
  return carry;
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
    ChainInParts<false>(R, 1, 1, 1, n, x, y, z, cy);
    z[0] = 1;
    return 1;
  }
  const int sh = s < n ? s : n;
  // Words of y that fall below z[n-1] are ignored: no rounding, no carry.
  BigWord cy = ChainInParts<false>(R, 0, sh, sh, n, x, y, z, 0);
  int i = sh - 1;
  for (; i >= 0 && cy != 0; --i) cy = AddStep(R, x[i], cy, &z[i]);
  if (z != x) WordsCopy(i + 1, x, z);
  if (cy == 0) return 0;
  if (n > 1) std::memmove(z + 1, z, sizeof(BigWord) * (static_cast<std::size_t>(n) - 1));
  z[0] = 1;
  return 1;
}

int WordsSubShifted(int n, int R, int s, const BigWord* x, const BigWord* y, BigWord* z) {
  const int sh = s < n ? s : n;
  // Words of y that fall below z[n-1] are ignored: no borrow from them.
  BigWord b = ChainInParts<true>(R, 0, sh, sh, n, x, y, z, 0);
  int i = sh - 1;
  for (; i >= 0 && b != 0; --i) b = SubStep(R, x[i], b, &z[i]);
  if (z != x) WordsCopy(i + 1, x, z);
  const int j = FirstNonZero(0, n, z);
  if (j > 0 && j < n) {
    WordsMoveDown(n - j, j, z);
    WordsClear(j, z + (n - j));
  }
  return j;
}

}  // namespace tesmora
