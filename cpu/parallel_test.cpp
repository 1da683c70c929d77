// The pool runs every part exactly once, on any thread count and when threads
// cannot be created, call after call; the context is bound per thread, does
// not nest, and reaches the parts of a pool call without the pool.
#include "cpu/parallel.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace tesmora {

namespace {

// Runs ParallelFor on pool for many part counts, three rounds each, and checks
// that every part ran exactly once.
void ExpectEveryPartOnce(WorkPool& pool) {
  const ContextBinding bind({DetectedSimdLevel(), &pool});
  for (int parts : {0, 1, 2, 7, 64, 1000}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<std::atomic<int>> hits(parts);
      ParallelFor(parts, [&](int part) { ++hits[part]; });
      for (int part = 0; part < parts; ++part) {
        ASSERT_EQ(hits[part].load(), 1) << pool.threads() << " threads, " << parts
                                        << " parts, part " << part;
      }
    }
  }
}

// A starter that creates the first `allowed` workers and then fails as
// std::thread does when no thread can be created.
template <int allowed>
std::thread StartSome(WorkPool* pool, int index) {
  if (index > allowed) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread([pool, index] { pool->Work(index); });
}

// Threads asked for, the starter (nullptr: the real one), and the threads
// the pool ends up with: all of them, and those that share the calls (no
// more than the usable cores).
struct PoolCase {
  int threads;
  WorkPool::Starter start;
  int created;
  int sharing;
};

TEST(WorkPoolTest, EveryPartRunsOnceWhateverThreadsItGets) {
  const int cores = UsableCores();
  const auto at_most_cores = [cores](int n) { return n < cores ? n : cores; };
  const PoolCase cases[] = {
      {1, nullptr, 1, 1},
      {2, nullptr, 2, at_most_cores(2)},
      {3, nullptr, 3, at_most_cores(3)},
      {8 * cores + 1, nullptr, 8 * cores + 1, cores},  // more threads than cores
      {8, StartSome<3>, 4, at_most_cores(4)},          // the fifth thread cannot be created
      {4, StartSome<0>, 1, 1},                         // no worker at all
  };
  for (const PoolCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads asked for");
    WorkPool pool = c.start != nullptr ? WorkPool(c.threads, c.start) : WorkPool(c.threads);
    EXPECT_EQ(pool.created(), c.created);
    EXPECT_EQ(pool.threads(), c.sharing);
    ExpectEveryPartOnce(pool);
  }
}

// The affinity of a thread is set through Linux calls.
#if defined(__linux__)
// Restricts this thread to the first core of `allowed`; true on success.
bool PinToOneCore(const cpu_set_t& allowed) {
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

// With one usable core, more threads share nothing: every call runs on the
// caller, and the parts still run once each.
TEST(WorkPoolTest, OneCoreRunsTheCallsOnTheCaller) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  ASSERT_TRUE(PinToOneCore(saved));
  {
    WorkPool pool(4);
    EXPECT_EQ(pool.created(), 4);
    EXPECT_EQ(pool.threads(), 1);
    ExpectEveryPartOnce(pool);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

TEST(WorkPoolTest, UsableCoresFollowsTheAffinity) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&saved));
  ASSERT_TRUE(PinToOneCore(saved));
  EXPECT_EQ(UsableCores(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
#endif

TEST(ContextTest, BindingIsPerThreadAndShownWhileItLasts) {
  EXPECT_EQ(CurrentContext().pool, nullptr);
  EXPECT_EQ(CurrentContext().level, DetectedSimdLevel());
  WorkPool pool(2);
  {
    const ContextBinding bind({SimdLevel::kPlain, &pool});
    EXPECT_EQ(CurrentContext().pool, &pool);
    EXPECT_EQ(CurrentContext().level, SimdLevel::kPlain);
    // Another thread does not see it.
    WorkPool* other_pool = &pool;
    std::thread([&] { other_pool = CurrentContext().pool; }).join();
    EXPECT_EQ(other_pool, nullptr);
  }
  EXPECT_EQ(CurrentContext().pool, nullptr);
  EXPECT_EQ(SupportedSimdLevel(SimdLevel::kAvx512), DetectedSimdLevel());
  EXPECT_EQ(SupportedSimdLevel(SimdLevel::kPlain), SimdLevel::kPlain);
}

TEST(ContextDeathTest, BindingsDoNotNest) {
  EXPECT_DEATH(
      {
        const ContextBinding outer({SimdLevel::kPlain, nullptr});
        const ContextBinding inner({DetectedSimdLevel(), nullptr});
      },
      "");
}

// Both halves of a pair run, and what a part calls runs on its own thread
// with the level of the call: the pool is not reentrant, so a part sees no pool.
TEST(ContextTest, PartsSeeTheLevelAndNoPool) {
  WorkPool pool(2);
  const ContextBinding bind({SimdLevel::kPlain, &pool});
  for (int round = 0; round < 100; ++round) {
    std::atomic<int> f_runs{0}, g_runs{0};
    ArithmeticContext seen_f{DetectedSimdLevel(), &pool};
    ArithmeticContext seen_g{DetectedSimdLevel(), &pool};
    std::vector<int> inner(64, 0);
    ParallelPair(
        [&] {
          ++f_runs;
          seen_f = CurrentContext();
          ParallelFor(64, [&](int part) { ++inner[part]; });
        },
        [&] {
          ++g_runs;
          seen_g = CurrentContext();
        });
    ASSERT_EQ(f_runs.load(), 1);
    ASSERT_EQ(g_runs.load(), 1);
    for (const ArithmeticContext& seen : {seen_f, seen_g}) {
      ASSERT_EQ(seen.pool, nullptr);
      ASSERT_EQ(seen.level, SimdLevel::kPlain);
    }
    for (int hits : inner) ASSERT_EQ(hits, 1);
  }
  EXPECT_EQ(CurrentContext().pool, &pool);
}

// A second thread that calls a pool while its owner does runs its parts itself.
TEST(WorkPoolTest, ASecondCallerRunsItsOwnParts) {
  WorkPool pool(2);
  std::atomic<int> hits{0};
  auto calls = [&] {
    for (int round = 0; round < 200; ++round) {
      pool.Run(16, [](void* c, int) { ++*static_cast<std::atomic<int>*>(c); }, &hits);
    }
  };
  std::thread other(calls);
  calls();
  other.join();
  EXPECT_EQ(hits.load(), 2 * 200 * 16);
}

}  // namespace

}  // namespace tesmora
