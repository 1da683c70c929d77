// Every vector level this processor runs, on one thread and shared over a
// pool, and the plain level shared over a pool, give bit for bit the plain
// level on one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fft/fft.h"
#include "fft/test_support.h"
#include "fft/parallel.h"
#include "fft/bit_reverse.h"
#include "fft/stages.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

using fft_test::AllPaths;
using fft_test::Describe;
using fft_test::FastPaths;
using fft_test::kLargest;
using fft_test::kLargestLog;
using fft_test::Path;

// The tables for the largest transform, built on the plain path.
struct Tables {
  Tables() : index(static_cast<int>(std::sqrt(kLargest / 2.0)) + 3, 0), trig(kLargest / 2) {
    const ContextBinding plain({SimdLevel::kPlain, nullptr});
    InitTwiddleTable(kLargest / 4, index.data(), trig.data());
  }
  void Fft(int n, int sign, std::vector<double>& a) {
    ComplexFft(n, sign, a.data(), index.data(), trig.data());
  }
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

TEST(FftPaths, EveryFastPathGivesThePlainBits) {
  Tables tables;
  WorkPool pool(2);
  std::vector<double> plain, fast;  // reused: assigning keeps their capacity
  plain.reserve(kLargest);
  fast.reserve(kLargest);
  for (int log = 2; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    for (int sign : {+1, -1}) {
      SCOPED_TRACE("n = 2^" + std::to_string(log) + ", sign " + std::to_string(sign));
      const std::vector<double> data = RandomData(n, log * 2 + (sign > 0));
      plain = data;
      {
        const ContextBinding bind({SimdLevel::kPlain, nullptr});
        tables.Fft(n, sign, plain);
      }
      for (const Path& path : FastPaths()) {
        const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
        ASSERT_EQ(bind.context().level, path.level);
        fast = data;
        tables.Fft(n, sign, fast);
        EXPECT_TRUE(SameBits(fast, plain)) << Describe(path);
      }
    }
  }
}

// The transform carries its first stage in the bit reversal; on every path
// that is bit for bit the bit reversal followed by all the stages.
TEST(FftPaths, TheFirstStageInTheBitReversalGivesTheBitsOfTheSeparatePasses) {
  Tables tables;
  WorkPool pool(2);
  std::vector<double> separate, fused;
  separate.reserve(kLargest);
  fused.reserve(kLargest);
  const std::vector<Path> paths = AllPaths();
  for (int log = 2; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    for (int sign : {+1, -1}) {
      const std::vector<double> data = RandomData(n, log * 7 + (sign > 0));
      for (const Path& path : paths) {
        SCOPED_TRACE("n = 2^" + std::to_string(log) + ", sign " + std::to_string(sign) + ", " +
                     Describe(path));
        const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
        separate = data;
        if (sign > 0) {
          BitReverse(n, tables.index.data() + 2, separate.data());
          FftForwardStages(n, separate.data(), tables.trig.data());
        } else {
          BitReverseConj(n, tables.index.data() + 2, separate.data());
          FftBackwardStages(n, separate.data(), tables.trig.data());
        }
        fused = data;
        tables.Fft(n, sign, fused);
        ASSERT_TRUE(SameBits(fused, separate));
      }
    }
  }
}

// Single stages of every stride, the ones the transform never runs included,
// and the bit reversal alone.
TEST(FftPaths, SingleStagesAndTheBitReversalGiveThePlainBits) {
  Tables tables;
  WorkPool pool(2);
  std::vector<double> plain, fast;  // reused: assigning keeps their capacity
  plain.reserve(kLargest);
  fast.reserve(kLargest);
  for (int n : {1 << 8, 1 << 18}) {
    const std::vector<double> data = RandomData(n, n);
    for (int l = 2; 8 * l <= n; l *= 2) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", stride " + std::to_string(l));
      plain = data;
      {
        const ContextBinding bind({SimdLevel::kPlain, nullptr});
        FftMiddleStage(n, l, plain.data(), tables.trig.data());
      }
      for (const Path& path : FastPaths()) {
        const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
        fast = data;
        FftMiddleStage(n, l, fast.data(), tables.trig.data());
        EXPECT_TRUE(SameBits(fast, plain)) << Describe(path);
      }
    }
  }
  for (int log = 1; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    const std::vector<double> data = RandomData(n, log);
    for (bool conj : {false, true}) {
      SCOPED_TRACE("bit reversal, n = 2^" + std::to_string(log) + (conj ? ", conjugating" : ""));
      plain = data;
      {
        const ContextBinding bind({SimdLevel::kPlain, nullptr});
        (conj ? BitReverseConj : BitReverse)(n, tables.index.data() + 2, plain.data());
      }
      for (const Path& path : FastPaths()) {
        const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
        fast = data;
        (conj ? BitReverseConj : BitReverse)(n, tables.index.data() + 2, fast.data());
        EXPECT_TRUE(SameBits(fast, plain)) << Describe(path);
      }
    }
  }
}

}  // namespace

}  // namespace tesmora
