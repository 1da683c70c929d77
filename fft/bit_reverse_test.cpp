/*
 * Checks the in-place bit reversal against a slow bit-by-bit reference. Numbered points show where
 * each one landed, sentinel words show which entries of the work area were written, and the
 * conjugating variant is compared with the plain one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fft/bit_reverse.h"

namespace tesmora {

namespace {

// Reversed offsets are never negative, so this value cannot pass for a written one.
constexpr std::int32_t kUnwritten = -7;

// Bit b moves to bit bits - 1 - b: Reverse(3, 4) turns 0011 into 1100, which is 12. With bits == 0
// the result is 0.
int Reverse(int k, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
  return r;
}

// Point k holds (k + 1, -(k + 1) - 0.5): distinct, with a nonzero imaginary part.
std::vector<double> Numbered(int n) {
  std::vector<double> a(n);
  for (int k = 0; k < n / 2; ++k) {
    a[2 * k] = k + 1;
    a[2 * k + 1] = -(k + 1) - 0.5;
  }
  return a;
}

TEST(BitReverse, IsTheBitReversalPermutationAndFillsExactlyItsWorkArea) {
  // Lengths up to p = 4 take the pair loops and longer ones the tiles; odd p gives l == 2m, even p
  // l == 4m.
  for (int p = 1; p <= 15; ++p) {
    SCOPED_TRACE(p);
    const int n = 1 << p;
    const int words = 1 << ((p - 1) / 2);
    std::vector<std::int32_t> v(words + 4, kUnwritten);
    std::vector<double> a = Numbered(n);
    BitReverse(n, v.data(), a.data());
    for (int k = 0; k < n / 2; ++k) {
      const int from = Reverse(k, p - 1);
      ASSERT_EQ(a[2 * k], from + 1) << "point " << k;
      ASSERT_EQ(a[2 * k + 1], -(from + 1) - 0.5) << "point " << k;
    }
    for (int k = 0; k < words; ++k) EXPECT_NE(v[k], kUnwritten) << k;
    for (int k = words; k < words + 4; ++k) EXPECT_EQ(v[k], kUnwritten) << k;
  }
}

TEST(BitReverse, LeavesTheReversedOffsetsInTheWorkArea) {
  struct Case {
    int n;
    std::vector<std::int32_t> words;
  };
  // For n = 128, v[1] = 128 / 2 = 64, v[2] = 128 / 4 = 32 and v[3] = v[1] + 32 = 96.
  const Case cases[] = {
      {128, {0, 64, 32, 96, 16, 80, 48, 112}},
      {512, {0, 256, 128, 384, 64, 320, 192, 448, 32, 288, 160, 416, 96, 352, 224, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<std::int32_t> v(c.words.size() + 1, kUnwritten);
    std::vector<double> a = Numbered(c.n);
    BitReverse(c.n, v.data(), a.data());
    std::vector<std::int32_t> expected = c.words;
    expected.push_back(kUnwritten);
    EXPECT_EQ(v, expected);
  }
}

TEST(BitReverseConj, PermutesLikeBitReverseAndConjugatesEveryPointOnce) {
  for (int p = 1; p <= 15; ++p) {
    SCOPED_TRACE(p);
    const int n = 1 << p;
    std::vector<std::int32_t> v(1 << ((p - 1) / 2));
    std::vector<double> plain = Numbered(n);
    std::vector<double> conj = plain;
    BitReverse(n, v.data(), plain.data());
    // Sharing v is fine, as each call rebuilds the offsets first.
    BitReverseConj(n, v.data(), conj.data());
    // Fixed points (point 0, the diagonal and for even p the middle-bit points)
    // are conjugated too: every imaginary part is negated exactly once.
    for (int k = 0; k < n / 2; ++k) {
      ASSERT_EQ(conj[2 * k], plain[2 * k]) << "point " << k;
      ASSERT_EQ(conj[2 * k + 1], -plain[2 * k + 1]) << "point " << k;
    }
  }
}

}  // namespace

}  // namespace tesmora
