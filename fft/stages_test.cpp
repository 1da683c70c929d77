#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fft/fft.h"
#include "fft/stages.h"

namespace {

constexpr int kLargest = 1 << 20;

std::vector<double> RandomData(int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

// Twiddle part for the largest transform of the tests (a prefix serves the rest).
const std::vector<double>& Twiddles() {
  static const std::vector<double> w = [] {
    std::vector<std::int32_t> index(3 + kLargest / 4);
    std::vector<double> t(kLargest / 4);
    InitTwiddleTable(kLargest / 4, index.data(), t.data());
    return t;
  }();
  return w;
}

bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

TEST(FftFirstStage, GivesTheBitsOfTheMiddleStageWithStrideTwo) {
  for (int n = 16; n <= kLargest; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<double> first = RandomData(n, n);
    std::vector<double> middle = first;
    FftFirstStage(n, first.data(), Twiddles().data());
    FftMiddleStage(n, 2, middle.data(), Twiddles().data());
    EXPECT_TRUE(SameBits(first, middle));
  }
}

TEST(FftBackwardStages, GiveTheExactConjugateOfTheForwardStages) {
  for (int n = 4; n <= kLargest; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<double> forward = RandomData(n, n + 1);
    std::vector<double> backward = forward;
    FftForwardStages(n, forward.data(), Twiddles().data());
    FftBackwardStages(n, backward.data(), Twiddles().data());
    for (int k = 1; k < n; k += 2) forward[k] = -forward[k];
    EXPECT_TRUE(SameBits(forward, backward));
  }
}

// Transforms of 16 doubles read only cos(pi/4) at double 2, those of 8 or 4
// doubles no twiddle at all: every other double of the table is a NaN here.
TEST(FftStages, ShortTransformsReadOnlyTheirConstant) {
  for (int n : {4, 8, 16}) {
    SCOPED_TRACE(n);
    std::vector<double> poisoned(Twiddles().size(), std::numeric_limits<double>::quiet_NaN());
    if (n == 16) poisoned[2] = Twiddles()[2];
    const std::vector<double> data = RandomData(n, 7);
    for (bool forward : {true, false}) {
      std::vector<double> clean = data, dirty = data;
      if (forward) {
        FftForwardStages(n, clean.data(), Twiddles().data());
        FftForwardStages(n, dirty.data(), poisoned.data());
      } else {
        FftBackwardStages(n, clean.data(), Twiddles().data());
        FftBackwardStages(n, dirty.data(), poisoned.data());
      }
      EXPECT_TRUE(SameBits(clean, dirty)) << (forward ? "forward" : "backward");
    }
  }
}

TEST(FftForwardStages, TwoPointsGiveSumAndDifference) {
  std::vector<double> a = {1.5, -2.0, 0.25, 3.0};
  std::vector<double> b = a;
  FftForwardStages(4, a.data(), Twiddles().data());
  FftBackwardStages(4, b.data(), Twiddles().data());
  EXPECT_EQ(a, (std::vector<double>{1.75, 1.0, 1.25, -5.0}));
  EXPECT_EQ(b, (std::vector<double>{1.75, -1.0, 1.25, 5.0}));
}

}  // namespace
