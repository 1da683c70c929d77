// The pool runs every part exactly once, on any thread count, call after call.
#include "fft/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Both halves of a pair run, and what a part calls runs on its own thread:
// the pool is not reentrant, so a part sees no active pool.
TEST(WorkPoolTest, PairRunsBothAndPartsSeeNoPool) {
  WorkPool pool(2);
  PoolScope scope(&pool);
  for (int round = 0; round < 100; ++round) {
    std::atomic<int> f_runs{0}, g_runs{0};
    WorkPool* seen_f = &pool;
    WorkPool* seen_g = &pool;
    std::vector<int> inner(64, 0);
    ParallelPair(
        [&] {
          ++f_runs;
          seen_f = ActivePool();
          ParallelFor(64, [&](int part) { ++inner[part]; });
        },
        [&] {
          ++g_runs;
          seen_g = ActivePool();
        });
    ASSERT_EQ(f_runs.load(), 1);
    ASSERT_EQ(g_runs.load(), 1);
    ASSERT_EQ(seen_f, nullptr);
    ASSERT_EQ(seen_g, nullptr);
    for (int hits : inner) ASSERT_EQ(hits, 1);
  }
  EXPECT_EQ(ActivePool(), &pool);
}

TEST(SimdLevelTest, SetIsClampedToTheProcessor) {
  const SimdLevel detected = DetectedSimdLevel();
  EXPECT_EQ(ActiveSimdLevel(), detected);
  EXPECT_EQ(SetSimdLevel(SimdLevel::kPlain), SimdLevel::kPlain);
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::kPlain);
  EXPECT_EQ(SetSimdLevel(SimdLevel::kAvx512), detected);
  EXPECT_EQ(ActiveSimdLevel(), detected);
}
