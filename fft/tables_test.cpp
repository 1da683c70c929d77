#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fft/fft.h"
#include "fft/tables.h"

namespace tesmora {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
const long double kPi = std::acos(-1.0L);

int Reverse(int k, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
  return r;
}

std::vector<std::int32_t> IndexTable(int T) { return std::vector<std::int32_t>(3 + T, -9); }

// The library's cosine and sine are accurate to about an ulp; allow two of 1.
void ExpectNear(double got, long double want, const char* what, int at) {
  EXPECT_NEAR(got, static_cast<double>(want), 2 * kEps) << what << " at double " << at;
}

TEST(InitTwiddleTable, SixteenDoublesHoldTheDocumentedAngles) {
  std::vector<std::int32_t> index = IndexTable(16);
  std::vector<double> w(16);
  InitTwiddleTable(16, index.data(), w.data());
  EXPECT_EQ(index[0], 16);
  EXPECT_EQ(index[1], 1);
  // Angles of the complex entries in units of pi/16; entry 1 holds cos(pi/4) twice.
  const int angle[8] = {0, 4, 2, 4, 1, 2, 3, 6};
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(w[1], 0.0);
  EXPECT_EQ(w[2], w[3]);
  ExpectNear(w[2], std::cos(kPi / 4), "kappa", 2);
  for (int e = 2; e < 8; ++e) {
    ExpectNear(w[2 * e], std::cos(angle[e] * kPi / 16), "cos", 2 * e);
    ExpectNear(w[2 * e + 1], std::sin(angle[e] * kPi / 16), "sin", 2 * e + 1);
  }
}

TEST(InitTwiddleTable, EveryBlockHoldsItsSingleAndDoubleAngle) {
  for (int T = 4; T <= (1 << 12); T *= 2) {
    SCOPED_TRACE(T);
    std::vector<std::int32_t> index = IndexTable(T);
    std::vector<double> w(T);
    InitTwiddleTable(T, index.data(), w.data());
    const int bits = std::countr_zero(static_cast<unsigned>(T / 4));
    ASSERT_EQ(w[0], 1.0);
    ASSERT_EQ(w[1], 0.0);
    ASSERT_EQ(w[2], w[3]);
    ExpectNear(w[2], std::cos(kPi / 4), "kappa", 2);
    for (int r = 1; r < T / 4; ++r) {
      const long double theta = Reverse(r, bits) * kPi / T;
      ExpectNear(w[4 * r], std::cos(theta), "cos", 4 * r);
      ExpectNear(w[4 * r + 1], std::sin(theta), "sin", 4 * r + 1);
      ExpectNear(w[4 * r + 2], std::cos(2 * theta), "cos2", 4 * r + 2);
      ExpectNear(w[4 * r + 3], std::sin(2 * theta), "sin2", 4 * r + 3);
    }
  }
}

TEST(InitTwiddleTable, APrefixIsBitForBitTheShorterTable) {
  const int kLargest = 1 << 18;  // serves a transform of 2^20 doubles
  std::vector<std::int32_t> index = IndexTable(kLargest);
  std::vector<double> large(kLargest);
  InitTwiddleTable(kLargest, index.data(), large.data());
  for (int T = 4; T < kLargest; T *= 2) {
    SCOPED_TRACE(T);
    std::vector<double> fresh(T);
    InitTwiddleTable(T, index.data(), fresh.data());
    EXPECT_EQ(std::memcmp(fresh.data(), large.data(), T * sizeof(double)), 0);
  }
}

TEST(InitNaturalTwiddles, BlockCHoldsThePairsOfBlockRevC) {
  for (int T : {4, 8, 64, 1 << 12}) {
    SCOPED_TRACE(T);
    std::vector<std::int32_t> index = IndexTable(T);
    std::vector<double> w(T), wn(T, -7.0);
    InitTwiddleTable(T, index.data(), w.data());
    InitNaturalTwiddles(T, w.data(), wn.data());
    const int blocks = T / 4;
    for (int c = 0; c < blocks; ++c) {
      int r = 0;  // c with its log2(blocks) bits reversed, by halving
      for (int bit = blocks / 2, low = 1; bit > 0; bit /= 2, low *= 2) {
        if (c & low) r |= bit;
      }
      EXPECT_EQ(std::memcmp(wn.data() + 4 * c, w.data() + 4 * r, 4 * sizeof(double)), 0) << c;
    }
  }
}

TEST(InitTwiddleTable, AtMostTwoDoublesWritesNothingAndEmptiesTheCosinePart) {
  for (int T : {0, 1, 2}) {
    SCOPED_TRACE(T);
    std::vector<std::int32_t> index = {123, 456, -9};
    std::vector<double> w(4, 42.0);
    InitTwiddleTable(T, index.data(), w.data());
    EXPECT_EQ(index, (std::vector<std::int32_t>{T, 1, -9}));
    EXPECT_EQ(w, std::vector<double>(4, 42.0));
  }
}

TEST(InitCosineTable, HoldsHalfCosinesAfterCosPiOverFour) {
  for (int Q = 2; Q <= (1 << 12); Q *= 2) {
    SCOPED_TRACE(Q);
    std::vector<std::int32_t> index = {64, 1, -9};
    std::vector<double> cs(Q + 1, 42.0);
    InitCosineTable(Q, index.data(), cs.data());
    EXPECT_EQ(index, (std::vector<std::int32_t>{64, Q, -9}));
    ExpectNear(cs[0], std::cos(kPi / 4), "cos(pi/4)", 0);
    EXPECT_EQ(cs[Q / 2], 0.5 * cs[0]);
    for (int k = 1; k < Q; ++k) ExpectNear(cs[k], 0.5L * std::cos(k * kPi / (2 * Q)), "cs", k);
    EXPECT_EQ(cs[Q], 42.0);
  }
}

TEST(InitCosineTable, OneMarksThePartEmptyAndWritesNothing) {
  std::vector<std::int32_t> index = {64, 32, -9};
  double cs[2] = {42.0, 42.0};
  InitCosineTable(1, index.data(), cs);
  EXPECT_EQ(index, (std::vector<std::int32_t>{64, 1, -9}));
  EXPECT_EQ(cs[0], 42.0);
  EXPECT_EQ(cs[1], 42.0);
}

// The reversed table holds the natural one's entries, bit for bit, at the
// bit-reversed places, and writes nothing past its Q doubles.
TEST(InitReversedCosineTable, IsTheNaturalTableBitReversed) {
  for (int Q = 1; Q <= (1 << 12); Q *= 2) {
    SCOPED_TRACE(Q);
    const int bits = std::countr_zero(static_cast<unsigned>(Q));
    std::vector<std::int32_t> index = {64, 7, -9};
    std::vector<double> natural(Q + 1, 42.0), reversed(Q + 1, 42.0);
    InitCosineTable(Q, index.data(), natural.data());
    index[1] = 7;
    InitReversedCosineTable(Q, index.data(), reversed.data());
    EXPECT_EQ(index, (std::vector<std::int32_t>{64, Q, -9}));
    for (int h = 0; h < Q; ++h) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(reversed[h]),
                std::bit_cast<std::uint64_t>(natural[Reverse(h, bits)]))
          << "entry " << h;
    }
    EXPECT_EQ(reversed[Q], 42.0);
  }
}

TEST(InitReversedCosineTable, APrefixIsBitForBitTheShorterTable) {
  const int kLargest = 1 << 18;
  std::vector<std::int32_t> index = {0, 0};
  std::vector<double> large(kLargest);
  InitReversedCosineTable(kLargest, index.data(), large.data());
  for (int Q = 1; Q < kLargest; Q *= 2) {
    SCOPED_TRACE(Q);
    std::vector<double> fresh(Q, 42.0);
    InitReversedCosineTable(Q, index.data(), fresh.data());
    if (Q == 1) continue;  // nothing written
    EXPECT_EQ(std::memcmp(fresh.data(), large.data(), Q * sizeof(double)), 0);
  }
}

// The sizes at every transform length up to 2^30 doubles: the index table
// holds the two size words and the bit-reversal work area of
// 2^floor((log2 n - 1) / 2) words (fft/bit_reverse.h), its square root formed
// exactly in spite of the floating point; the trig tables hold a twiddle part
// of n / 4 and a cosine part of n / 4 doubles, the reversed one also the
// twiddle part's natural copy.
TEST(TableItch, EveryLengthGetsItsParts) {
  for (int log = 1; log <= 30; ++log) {
    SCOPED_TRACE(log);
    const int n = 1 << log;
    const std::size_t work_area = std::size_t{1} << ((log - 1) / 2);
    std::size_t root = 0;  // floor(sqrt(n / 2)) by integers
    while ((root + 1) * (root + 1) <= static_cast<std::size_t>(n / 2)) ++root;
    EXPECT_EQ(FftIndexTableItch(n), root + 3);
    EXPECT_GE(FftIndexTableItch(n), 2 + work_area);
    const std::size_t quarter = static_cast<std::size_t>(n / 4);
    EXPECT_EQ(FftTrigTableItch(n), log == 1 ? 1u : 2 * quarter);
    EXPECT_EQ(FftReversedTrigTableItch(n), 3 * quarter);
  }
}

}  // namespace

}  // namespace tesmora
