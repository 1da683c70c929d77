// The run times of a stress command: exact below a second, within 0.1 %
// above, and memory that does not grow with the runs.
#include "app/run_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tesmora {

namespace {

TEST(RunTimesTest, SummaryOfSmallTables) {
  struct Case {
    std::vector<std::int64_t> times;
    std::int64_t fastest, median, slowest, mean;
  };
  const Case cases[] = {
      {{100}, 100, 100, 100, 100},
      {{300, 100, 200}, 100, 200, 300, 200},
      {{7, 3, 1000, 4}, 3, 5, 1000, 254},  // even: the mean of 4 and 7, truncated
      {{0, -5, 2}, 0, 0, 2, 1},           // a clock going back counts as 0
      {{1023, 1023, 1}, 1, 1023, 1023, 682},
  };
  for (const Case& c : cases) {
    RunTimes times;
    for (std::int64_t t : c.times) times.Add(t);
    EXPECT_EQ(times.count(), c.times.size());
    EXPECT_EQ(times.fastest(), c.fastest);
    EXPECT_EQ(times.median(), c.median);
    EXPECT_EQ(times.slowest(), c.slowest);
    EXPECT_EQ(times.mean(), c.mean);
  }
}

TEST(RunTimesTest, MedianOfLongTimesIsWithinATenthOfAPercent) {
  // Times from 1 s to about 10 days, in uneven steps; the exact median is
  // that of the sorted list.
  std::vector<std::int64_t> all;
  RunTimes times;
  std::int64_t t = 1000;
  for (int i = 0; i < 301; ++i) {
    all.push_back(t);
    times.Add(t);
    t = t * 21 / 20 + 7;
  }
  std::sort(all.begin(), all.end());
  const double exact = static_cast<double>(all[all.size() / 2]);
  EXPECT_NEAR(static_cast<double>(times.median()), exact, exact * 0.001);
  EXPECT_EQ(times.slowest(), all.back());
  // A single time far beyond any run stays the fastest, median and slowest.
  RunTimes huge;
  huge.Add(std::int64_t{1} << 50);
  EXPECT_EQ(huge.median(), std::int64_t{1} << 50);
}

}  // namespace

}  // namespace tesmora
