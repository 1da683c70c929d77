// Helpers shared by the tests that run the arithmetic at every vector level.
#ifndef TESMORA_CPU_TEST_SUPPORT_H_
#define TESMORA_CPU_TEST_SUPPORT_H_

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/context.h"
#include "cpu/parallel.h"
#include "cpu/simd_level.h"

namespace tesmora {

namespace level_test {

// A level with or without a two-thread pool.
struct Path {
  SimdLevel level;
  bool pool;
};

// The configurations of one level: on one thread and shared over a pool.
inline std::vector<Path> PathsOf(SimdLevel level) { return {{level, false}, {level, true}}; }

// The configurations of one level besides the plain level on one thread,
// which the fast paths are held to.
inline std::vector<Path> FastPathsOf(SimdLevel level) {
  if (level == SimdLevel::kPlain) return {{SimdLevel::kPlain, true}};
  return PathsOf(level);
}

// A test run once for each level of kSimdLevels (TESMORA_FOR_EACH_LEVEL): a
// level that is not available (this processor or this build lacks it) is
// reported as skipped with its name, so that a run says which kernels went
// untested.
class EachLevel : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (!SimdLevelAvailable(level())) {
      GTEST_SKIP() << "the " << SimdLevelName(level())
                   << " kernels went untested: this processor or this build lacks them";
    }
  }
  SimdLevel level() const { return GetParam(); }
};

inline std::string LevelTestName(const ::testing::TestParamInfo<SimdLevel>& info) {
  return SimdLevelName(info.param);
}

inline std::string Describe(const Path& path) {
  return std::string(SimdLevelName(path.level)) +
         (path.pool ? ", 2 threads" : ", 1 thread");
}

// The dispatch of one kernel family (its member of KernelTables, its table
// for a level, and the table its kernel calls read): a context bound at each
// level of kSimdLevels holds the family's table of the level that runs, the
// parts of its pool calls see the same one, every available level has a table
// of its own, and a thread without a binding reads the preferred level's.
template <class Table>
void ExpectTheTablesOfTheBoundLevel(const Table* KernelTables::*member,
                                    const Table& (*table_for)(SimdLevel),
                                    const Table& (*current)()) {
  std::set<const Table*> distinct;
  WorkPool pool(2);
  for (SimdLevel level : kSimdLevels) {
    SCOPED_TRACE(SimdLevelName(level));
    const Table* expected = &table_for(SupportedSimdLevel(level));
    if (SimdLevelAvailable(level)) distinct.insert(expected);
    const ContextBinding bind({level, &pool});
    EXPECT_EQ(CurrentContext().kernels.*member, expected);
    EXPECT_EQ(&current(), expected);
    const Table* seen[2] = {nullptr, nullptr};
    ParallelFor(2, [&](int part) { seen[part] = &current(); });
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
  }
  EXPECT_EQ(distinct.size(), AvailableSimdLevels().size());
  const Table* unbound = nullptr;
  std::thread([&] { unbound = &current(); }).join();
  EXPECT_EQ(unbound, &table_for(DetectedSimdLevel()));
}

}  // namespace level_test

}  // namespace tesmora

// Runs the tests of Suite, a level_test::EachLevel, at every level, each named
// by its level ("Levels/Suite.Test/avx2").
#define TESMORA_FOR_EACH_LEVEL(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(Levels, Suite, ::testing::ValuesIn(::tesmora::kSimdLevels), \
                           ::tesmora::level_test::LevelTestName)

#endif  // TESMORA_CPU_TEST_SUPPORT_H_
