// The pool runs every part exactly once, on any thread count, call after call.
#include "fft/parallel.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WorkPoolTest, EveryPartRunsOnceInEveryCall) {
  for (int threads : {1, 2, 3, 8}) {
    WorkPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    PoolScope scope(&pool);
    for (int parts : {0, 1, 2, 7, 64, 1000}) {
      for (int round = 0; round < 3; ++round) {
        std::vector<int> hits(parts, 0);
        ParallelFor(parts, [&](int part) { ++hits[part]; });
        for (int part = 0; part < parts; ++part) {
          ASSERT_EQ(hits[part], 1) << threads << " threads, " << parts << " parts, part " << part;
        }
      }
    }
  }
}

TEST(WorkPoolTest, ScopesNestAndRestore) {
  EXPECT_EQ(ActivePool(), nullptr);
  WorkPool outer(2), inner(3);
  {
    PoolScope a(&outer);
    EXPECT_EQ(ActivePool(), &outer);
    {
      PoolScope b(&inner);
      EXPECT_EQ(ActivePool(), &inner);
    }
    EXPECT_EQ(ActivePool(), &outer);
  }
  EXPECT_EQ(ActivePool(), nullptr);
}

TEST(SimdLevelTest, SetIsClampedToTheProcessor) {
  const SimdLevel detected = DetectedSimdLevel();
  EXPECT_EQ(ActiveSimdLevel(), detected);
  EXPECT_EQ(SetSimdLevel(SimdLevel::kPlain), SimdLevel::kPlain);
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::kPlain);
  EXPECT_EQ(SetSimdLevel(SimdLevel::kAvx512), detected);
  EXPECT_EQ(ActiveSimdLevel(), detected);
}
