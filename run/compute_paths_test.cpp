// The vector paths and the threads change no digit: the whole Compute run on
// the plain path with one thread and on the fastest path this processor runs
// with a pool of two threads writes the same "pi.dat", byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "cpu/parallel.h"
#include "host/test_window.h"
#include "run/iteration.h"
#include "run/output.h"
#include "run/plan.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

// Under the address sanitizer the larger choices take minutes; the smaller
// ones already run every product form on both paths.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLastChoice = 3;
#else
constexpr int kLastChoice = 6;
#endif

class ComputePathsTest : public InTempDirTest, public ::testing::WithParamInterface<int> {
 protected:
  // The "pi.dat" of one whole run of the choice on the given path.
  static std::string PiDat(int choice, SimdLevel level, WorkPool* pool) {
    const ContextBinding bind({level, pool});
    TestWindow window(choice);
    const Platform platform = FixedMachine([](int i) { return 1000 + i; });
    RunState state;
    if (!PlanRun(window, platform, &state) || !RunIteration(window, platform, &state) ||
        !WriteResult(window, platform, &state, OfferTime{})) {
      return "";
    }
    return ReadFileBytes("pi.dat");
  }
};

TEST_P(ComputePathsTest, FastestPathWithTwoThreadsWritesThePlainDigits) {
  const int choice = GetParam();
  const std::string plain = PiDat(choice, SimdLevel::kPlain, nullptr);
  ASSERT_GT(plain.size(), std::size_t{4} << (choice + 12)) << "the plain run failed";
  WorkPool two(2);
  const std::string fast = PiDat(choice, DetectedSimdLevel(), &two);
  ASSERT_EQ(fast.size(), plain.size());
  EXPECT_TRUE(fast == plain) << "first difference at byte "
                             << std::mismatch(fast.begin(), fast.end(), plain.begin()).first -
                                    fast.begin();
}

INSTANTIATE_TEST_SUITE_P(Choices, ComputePathsTest, ::testing::Range(0, kLastChoice + 1));

}  // namespace

}  // namespace tesmora
