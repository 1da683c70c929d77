/*
 * Checks the in-place complex transform against a long double textbook sum, closed forms, exact
 * integer results and round trips, and pins down how its caller-owned tables are built, reused and
 * rebuilt. A length n counts doubles, so it stands for m = n / 2 interleaved points. A typical
 * test makes a Tables, fills a vector, sets aside a copy or an expected result because the
 * transform overwrites its input, then compares by relative error or bit for bit. The state of the
 * tables is read from index[0], the size of the twiddle part, and index[1], which tells of the
 * cosine part behind it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fft/fft.h"
#include "fft/tables.h"
#include "fft/test_support.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Caller-owned tables exactly as large as documented for transforms up to n_max.
struct Tables {
  // The fills -9 and 42.0 are markers: a test that still finds 42.0 in trig knows that no table
  // value was written there.
  explicit Tables(int n_max)
      : index(FftIndexTableItch(n_max), -9), trig(FftTrigTableItch(n_max), 42.0) {
    index[0] = 0;  // not built
  }
  void Fft(int n, int sign, std::vector<double>& a) {
    ComplexFft(n, sign, a.data(), index.data(), trig.data());
  }
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// The textbook transform X_k = sum_j x_j exp(sigma 2 pi i j k / M) in long double.
std::vector<long double> NaiveDft(const std::vector<double>& x, int sigma) {
  const int m = static_cast<int>(x.size() / 2);
  const long double pi = std::acos(-1.0L);
  // Each root is computed once, from an angle below one full turn, and looked up at j * k mod m
  // because the powers have period m. With m = 4, j = k = 3 gives 9 % 4 = 1.
  std::vector<std::complex<long double>> root(m);
  for (int k = 0; k < m; ++k) {
    root[k] = {std::cos(2 * pi * k / m), sigma * std::sin(2 * pi * k / m)};
  }
  std::vector<long double> out(2 * m);
  for (int k = 0; k < m; ++k) {
    std::complex<long double> sum = 0;
    for (int j = 0; j < m; ++j) {
      sum += std::complex<long double>(x[2 * j], x[2 * j + 1]) *
             root[static_cast<std::int64_t>(j) * k % m];
    }
    out[2 * k] = sum.real();
    out[2 * k + 1] = sum.imag();
  }
  return out;
}

// ||got - want|| / ||want|| in the Euclidean norm over all doubles.
template <typename T>
double RelativeError(const std::vector<double>& got, const std::vector<T>& want) {
  // want must be at least as long as got and not all zero; two zero vectors give 0 / 0, a NaN,
  // which fails the callers' EXPECT_LE.
  long double err = 0, norm = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const long double d = got[i] - static_cast<long double>(want[i]);
    err += d * d;
    norm += static_cast<long double>(want[i]) * want[i];
  }
  return static_cast<double>(std::sqrt(err / norm));
}

TEST(ComplexFft, AgreesWithTheTextbookTransform) {
  // n = 2 is a single point, where log2(n) = 1 still leaves a bound of 2 eps; the last n is 2048
  // points, as the naive sum costs m * m steps.
  for (int n = 2; n <= (1 << 12); n *= 2) {
    for (int sign : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " sign=" << sign);
      Tables tables(n);
      std::vector<double> a = RandomData(n, n + sign);
      const std::vector<long double> want = NaiveDft(a, sign);
      tables.Fft(n, sign, a);
      EXPECT_LE(RelativeError(a, want), 2 * kEps * std::log2(n));
    }
  }
}

TEST(ComplexFft, PointOneGivesThePowersOfTheRoot) {
  const int n = 2048, m = n / 2;
  const long double pi = std::acos(-1.0L);
  for (int sign : {+1, -1}) {
    SCOPED_TRACE(sign);
    Tables tables(n);
    std::vector<double> a(n, 0.0);
    // a[2] is the real part of point 1, so the sum keeps the one term X_k = exp(sign 2 pi i k /
    // m).
    a[2] = 1.0;
    tables.Fft(n, sign, a);
    for (int k = 0; k < m; ++k) {
      ASSERT_NEAR(a[2 * k], static_cast<double>(std::cos(2 * pi * k / m)), 4 * kEps) << k;
      ASSERT_NEAR(a[2 * k + 1], static_cast<double>(sign * std::sin(2 * pi * k / m)), 4 * kEps)
          << k;
    }
  }
}

TEST(ComplexFft, ForwardThenBackwardReturnsMTimesTheInput) {
  const int kLargest = 1 << 22;
  Tables tables(kLargest);
  // Lengths rise, so each one outgrows the tables of the one before and has them rebuilt in the
  // same storage.
  for (int n = 4; n <= kLargest; n *= 2) {
    SCOPED_TRACE(n);
    const std::vector<double> x = RandomData(n, n);
    std::vector<double> a = x;
    tables.Fft(n, +1, a);
    tables.Fft(n, -1, a);
    for (double& y : a) y /= n / 2;  // exact: a power of two
    // Two transforms run, so the bound is twice that of the textbook comparison.
    EXPECT_LE(RelativeError(a, x), 4 * kEps * std::log2(n));
  }
}

TEST(ComplexFft, ATableBuiltForALongerTransformGivesTheSameBits) {
  const int kLargest = 1 << 20;
  Tables shared(kLargest);
  std::vector<double> warm = RandomData(kLargest, 1);
  // This run is only for its tables, built for the largest length; the points in warm are not read
  // again.
  shared.Fft(kLargest, +1, warm);
  for (int n = 4; n <= kLargest; n *= 2) {
    for (int sign : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " sign=" << sign);
      Tables fresh(n);
      std::vector<double> a = RandomData(n, n + sign), b = a;
      shared.Fft(n, sign, a);
      fresh.Fft(n, sign, b);
      EXPECT_TRUE(SameBits(a, b));
      // A shorter run must not rebuild: index[0] stays at 2^20 / 4 = 262144, or later lengths
      // would no longer exercise a longer table.
      EXPECT_EQ(shared.index[0], kLargest / 4);
    }
  }
}

// A prepared transform runs only on tables prepared for its own length: a
// prepare of another length in between, or none at all, stops the process
// instead of giving wrong points.
TEST(ComplexFftDeathTest, PreparedNeedsTheTablesOfItsLength) {
  struct Case {
    int prepared;  // 0: tables never prepared
    int run;
  };
  for (const Case c : {Case{1 << 10, 1 << 12}, Case{1 << 12, 1 << 10}, Case{0, 1 << 10}}) {
    SCOPED_TRACE(testing::Message() << "prepared " << c.prepared << ", run " << c.run);
    // Storage fits the longer of the two lengths in every case, so only the prepared length is at
    // odds with the run.
    Tables t(1 << 12);
    if (c.prepared > 0) ComplexFftPrepare(c.prepared, t.index.data(), t.trig.data());
    std::vector<double> a = RandomData(c.run, 3);
    // The call runs in a child process, so its effects on a and t are not seen here.
    EXPECT_DEATH(ComplexFftPrepared(c.run, +1, a.data(), t.index.data(), t.trig.data()), "");
  }
  Tables t(1 << 12);
  ComplexFftPrepare(1 << 12, t.index.data(), t.trig.data());
  // The second prepare replaces the first, so the run of 1 << 10 below is accepted and must match
  // the ordinary call.
  ComplexFftPrepare(1 << 10, t.index.data(), t.trig.data());
  std::vector<double> a = RandomData(1 << 10, 4), b = a;
  ComplexFftPrepared(1 << 10, +1, a.data(), t.index.data(), t.trig.data());
  t.Fft(1 << 10, +1, b);
  EXPECT_TRUE(SameBits(a, b));
}

TEST(ComplexFft, SignZeroIsThePositiveExponent) {
  for (int n : {2, 4, 8, 16, 32, 64, 1024, 1 << 15}) {
    SCOPED_TRACE(n);
    Tables tables(n);
    std::vector<double> a = RandomData(n, n), b = a;
    tables.Fft(n, 0, a);
    tables.Fft(n, +1, b);
    EXPECT_TRUE(SameBits(a, b));
  }
}

TEST(ComplexFft, OnePointIsLeftAloneAndBuildsNoTable) {
  for (int sign : {+1, -1}) {
    Tables tables(2);
    // The marker 77 must become 1 although index[0] stays 0: a one-point call on unbuilt tables
    // still resets index[1].
    tables.index[1] = 77;
    std::vector<double> a = {0.3, -0.7};
    tables.Fft(2, sign, a);
    EXPECT_EQ(a, (std::vector<double>{0.3, -0.7}));
    EXPECT_EQ(tables.index[0], 0);
    EXPECT_EQ(tables.index[1], 1);
  }
}

// Small transforms of integers are exact: X_k = sum_j x_j i^(sigma j k).
TEST(ComplexFft, TwoAndFourPointsAreExactOnFreshTables) {
  struct Case {
    int sign;
    std::vector<double> in, out;
  };
  // For two points the root is -1 under either sign, so both results agree. For four, X_1 = (x0 -
  // x2) + sigma i (x1 - x3) = (-4-4i) + sigma (4-4i), which is -8i for +1 and -8 for -1; X_3 takes
  // the other value.
  const Case cases[] = {
      {+1, {1, 2, 3, 4}, {4, 6, -2, -2}},
      {-1, {1, 2, 3, 4}, {4, 6, -2, -2}},
      // x = (1+2i, 3+4i, 5+6i, 7+8i)
      {+1, {1, 2, 3, 4, 5, 6, 7, 8}, {16, 20, 0, -8, -4, -4, -8, 0}},
      {-1, {1, 2, 3, 4, 5, 6, 7, 8}, {16, 20, -8, 0, -4, -4, 0, -8}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.in.size());
    SCOPED_TRACE(testing::Message() << "n=" << n << " sign=" << c.sign);
    Tables tables(n);
    std::vector<double> a = c.in;
    tables.Fft(n, c.sign, a);
    EXPECT_EQ(a, c.out);
    EXPECT_EQ(tables.index[0], n / 4);
    EXPECT_EQ(tables.index[1], 1);
    // Transforms of at most 8 doubles write no twiddle.
    EXPECT_EQ(tables.trig, std::vector<double>(n / 2, 42.0));
  }
}

TEST(ComplexFft, SixteenDoublesBuildTheSmallestTwiddlePart) {
  Tables tables(16);
  std::vector<double> a = RandomData(16, 3);
  tables.Fft(16, +1, a);
  EXPECT_EQ(tables.index[0], 4);
  EXPECT_EQ(tables.index[1], 1);
  EXPECT_EQ(tables.trig[0], 1.0);
  EXPECT_EQ(tables.trig[1], 0.0);
  EXPECT_NEAR(tables.trig[2], std::sqrt(0.5), kEps);
  // Exact equality matters because the kernels scale both parts of an eighth turn by trig[2]
  // alone.
  EXPECT_EQ(tables.trig[3], tables.trig[2]);
  EXPECT_EQ(tables.trig[4], 42.0);  // the cosine part is not touched
}

TEST(ComplexFft, OnlyALongerTransformEmptiesTheCosinePart) {
  Tables tables(256);
  std::vector<double> a = RandomData(256, 5);
  tables.Fft(64, +1, a);
  ASSERT_EQ(tables.index[0], 16);
  // The cosine part starts right after the 16 twiddle doubles; index[1] = 16 records it.
  InitCosineTable(16, tables.index.data(), tables.trig.data() + 16);
  const std::vector<double> cosine(tables.trig.begin() + 16, tables.trig.begin() + 32);
  for (int n : {64, 32, 8, 2}) {
    tables.Fft(n, -1, a);
    EXPECT_EQ(tables.index[0], 16) << n;
    EXPECT_EQ(tables.index[1], 16) << n;
  }
  EXPECT_EQ(std::vector<double>(tables.trig.begin() + 16, tables.trig.begin() + 32), cosine);
  // 128 doubles need 32 twiddle doubles, which overwrite the cosines at 16 .. 31, so index[1] must
  // fall back to 1.
  tables.Fft(128, +1, a);
  EXPECT_EQ(tables.index[0], 32);
  EXPECT_EQ(tables.index[1], 1);
}

}  // namespace

}  // namespace tesmora
