// The transforms in bit-reversed order give, on every path, bit for bit the
// natural transform and a bit reversal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fft/bit_reverse.h"
#include "fft/fft.h"
#include "fft/parallel.h"
#include "fft/test_support.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

using fft_test::AllPaths;
using fft_test::kLargest;
using fft_test::kLargestLog;
using fft_test::Path;

std::string Describe(int log, const Path& path) {
  return "n = 2^" + std::to_string(log) + ", " + fft_test::Describe(path);
}

// Tables of the reversed layout, prepared for the largest transform; the
// shorter transforms read their prefixes.
struct Tables {
  Tables() : index(static_cast<int>(std::sqrt(kLargest / 2.0)) + 3, 0), trig(3 * (kLargest / 4)) {
    const ContextBinding plain({SimdLevel::kPlain, nullptr});
    ComplexFftPrepareReversed(kLargest, index.data(), trig.data());
  }
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// The natural transform (plain level, one thread), then the bit reversal.
std::vector<double> NaturalThenReversed(Tables& t, int n, std::vector<double> a) {
  const ContextBinding plain({SimdLevel::kPlain, nullptr});
  ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
  ComplexFftPrepared(n, 1, a.data(), t.index.data(), t.trig.data());
  if (n > 4) BitReverse(n, t.index.data() + 2, a.data());
  return a;
}

TEST(ReversedFft, TheForwardTransformIsTheNaturalOneBitReversed) {
  Tables t;
  WorkPool pool(2);
  for (int log = 1; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    const std::vector<double> data = RandomData(n, 100 + log);
    const std::vector<double> expected = NaturalThenReversed(t, n, data);
    for (const Path& path : AllPaths()) {
      SCOPED_TRACE(Describe(log, path));
      const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
      std::vector<double> a = data;
      ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
      ComplexFftForwardReversed(n, a.data(), t.index.data(), t.trig.data(), false);
      EXPECT_TRUE(SameBits(a, expected));
    }
  }
}

// With the zero tail the second half is never read (NaN there would spread)
// and the result is that of the samples padded with zeros.
TEST(ReversedFft, TheZeroTailIsNotReadAndGivesThePaddedBits) {
  Tables t;
  WorkPool pool(2);
  for (int log = 2; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    std::vector<double> padded = RandomData(n, 200 + log);
    for (int i = n / 2 + 1; i < n; ++i) padded[i] = 0.0;
    const std::vector<double> expected = NaturalThenReversed(t, n, padded);
    std::vector<double> data = padded;
    for (int i = n / 2 + 1; i < n; ++i) data[i] = std::numeric_limits<double>::quiet_NaN();
    for (const Path& path : AllPaths()) {
      SCOPED_TRACE(Describe(log, path));
      const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
      std::vector<double> a = data;
      ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
      ComplexFftForwardReversed(n, a.data(), t.index.data(), t.trig.data(), true);
      EXPECT_TRUE(SameBits(a, expected));
    }
  }
}

TEST(ReversedFft, TheBackwardTransformIsABitReversalAndTheNaturalOne) {
  Tables t;
  WorkPool pool(2);
  for (int log = 1; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    const std::vector<double> data = RandomData(n, 300 + log);
    std::vector<double> expected = data;
    {
      const ContextBinding plain({SimdLevel::kPlain, nullptr});
      ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
      if (n > 4) BitReverse(n, t.index.data() + 2, expected.data());
      ComplexFftPrepared(n, -1, expected.data(), t.index.data(), t.trig.data());
    }
    for (const Path& path : AllPaths()) {
      SCOPED_TRACE(Describe(log, path));
      const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
      std::vector<double> a = data;
      ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
      ComplexFftBackwardReversed(n, a.data(), t.index.data(), t.trig.data());
      EXPECT_TRUE(SameBits(a, expected));
    }
  }
}

// Tables grown step by step serve as well as tables built for the largest
// transform at once, and a natural copy left from another size is refused.
TEST(ReversedFft, GrownTablesServeAndStaleOnesAreRefused) {
  const int n_max = 1 << 12;
  std::vector<std::int32_t> index(static_cast<int>(std::sqrt(n_max / 2.0)) + 3, 0);
  std::vector<double> trig(3 * (n_max / 4), 0.0);
  Tables fresh;
  for (int log = 7; log <= 12; ++log) {
    const int n = 1 << log;
    const std::vector<double> data = RandomData(n, 400 + log);
    std::vector<double> a = data;
    ComplexFftPrepareReversed(n, index.data(), trig.data());
    ComplexFftForwardReversed(n, a.data(), index.data(), trig.data(), false);
    EXPECT_TRUE(SameBits(a, NaturalThenReversed(fresh, n, data))) << "n = 2^" << log;
  }
  // Tables prepared by the natural transform alone have no natural copy.
  std::vector<std::int32_t> natural_index(index.size(), 0);
  std::vector<double> natural_trig(trig.size(), 0.0);
  std::vector<double> b(1 << 9);
  ComplexFft(1 << 9, 1, b.data(), natural_index.data(), natural_trig.data());
  EXPECT_DEATH(ComplexFftForwardReversed(1 << 9, b.data(), natural_index.data(),
                                         natural_trig.data(), false),
               "");
}

}  // namespace

}  // namespace tesmora
