// The levels are a list: the build's levels that the processor runs, each
// with its own name and its own table in every family; a level outside the
// list is never used, whatever its place among the others.
#include "cpu/simd_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace tesmora {

namespace {

bool InBuild(SimdLevel level) {
  return std::find(std::begin(kBuildSimdLevels), std::end(kBuildSimdLevels), level) !=
         std::end(kBuildSimdLevels);
}

TEST(SimdLevelTest, EveryLevelHasItsOwnName) {
  std::set<std::string> names;
  for (SimdLevel level : kSimdLevels) names.insert(SimdLevelName(level));
  EXPECT_EQ(names, (std::set<std::string>{"plain", "avx2", "avx512"}));
}

TEST(SimdLevelTest, TheAvailableLevelsAreTheBuildsInItsOrderWithThePlainFirst) {
  const auto available = AvailableSimdLevels();
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(available.front(), SimdLevel::kPlain);
  EXPECT_EQ(available.back(), DetectedSimdLevel());
  // A subsequence of the build's list.
  const SimdLevel* next = std::begin(kBuildSimdLevels);
  for (SimdLevel level : available) {
    next = std::find(next, std::end(kBuildSimdLevels), level);
    ASSERT_NE(next, std::end(kBuildSimdLevels)) << SimdLevelName(level) << " is not in the build";
    ++next;
  }
#if !TESMORA_X86_VECTORS
  EXPECT_EQ(kBuildSimdLevelCount, 1);
#endif
}

// Membership decides, for every level there is: an unavailable level runs as
// the preferred one, never as the one "below" it.
TEST(SimdLevelTest, ALevelIsSupportedExactlyWhenItIsInTheList) {
  const auto available = AvailableSimdLevels();
  for (SimdLevel level : kSimdLevels) {
    const bool listed = std::find(available.begin(), available.end(), level) != available.end();
    EXPECT_EQ(SimdLevelAvailable(level), listed) << SimdLevelName(level);
    EXPECT_EQ(SupportedSimdLevel(level), listed ? level : DetectedSimdLevel())
        << SimdLevelName(level);
    if (!InBuild(level)) {
      EXPECT_FALSE(listed) << SimdLevelName(level);
    }
  }
}

// A family's tables, one per level of the build, each naming its level.
struct Table {
  SimdLevel level;
};
template <SimdLevel kLevel>
const Table& TableOf() {
  static const Table table{kLevel};
  return table;
}
#if TESMORA_X86_VECTORS
constexpr LevelTable<Table> kTables[] = {{SimdLevel::kAvx512, TableOf<SimdLevel::kAvx512>},
                                         {SimdLevel::kPlain, TableOf<SimdLevel::kPlain>},
                                         {SimdLevel::kAvx2, TableOf<SimdLevel::kAvx2>}};
#else
constexpr LevelTable<Table> kTables[] = {{SimdLevel::kPlain, TableOf<SimdLevel::kPlain>}};
#endif

// The table is found by its level, not by its place in the family's list
// (here deliberately out of order).
TEST(SimdLevelTest, AFamilyGivesTheTableOfTheLevelThatRuns) {
  for (SimdLevel level : kSimdLevels) {
    EXPECT_EQ(TableForLevel(level, kTables).level, SupportedSimdLevel(level))
        << SimdLevelName(level);
  }
}

}  // namespace

}  // namespace tesmora
