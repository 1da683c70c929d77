/*
 * Checks by tables of inputs and expected results how a run's milliseconds become the hours,
 * minutes and seconds shown, and runs the default ResetOutputArea on a window that records each
 * appended line.
 */
#include "host/window.h"

#include <gtest/gtest.h>

#include <string>

#include "host/test_window.h"

namespace tesmora {

namespace {

TEST(FormatElapsedTest, SplitsIntoHoursAndTwoDigitMinutesAndSeconds) {
  struct Case {
    std::int32_t seconds;
    int hours;
    const char* minutes;
    const char* rest;
  };
  // 35999999 is 9999 * 3600 + 59 * 60 + 59: hours do not wrap at a day. 599 and 600 lie on either
  // side of the minutes' leading zero.
  const Case cases[] = {
      {0, 0, "00", "00"},       {3661, 1, "01", "01"},   {35999999, 9999, "59", "59"},
      {83, 0, "01", "23"},      {599, 0, "09", "59"},    {600, 0, "10", "00"},
      {3725, 1, "02", "05"},    {-5, 0, "00", "00"},
  };
  for (const Case& c : cases) {
    const ElapsedText t = FormatElapsed(c.seconds);
    EXPECT_EQ(t.hours, c.hours) << c.seconds;
    EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    EXPECT_EQ(t.seconds, c.rest) << c.seconds;
  }
}

TEST(WholeSecondsTest, CutsMillisecondsDownToTheSecond) {
  struct Case {
    std::int64_t ms;
    std::int32_t seconds;
  };
  // 2^50 ms is about 1.1e12 s, beyond int32, so the largest value comes back.
  const Case cases[] = {
      {0, 0},       {134, 0},     {874, 0},          {999, 0},
      {1000, 1},    {1469, 1},    {1726, 1},         {3725999, 3725},
      {-1, 0},      {-1500, 0},   {std::int64_t{1} << 50, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeSeconds(c.ms), c.seconds) << c.ms;
}

// Counts what the default reset appends between its two clears.
class CountingWindow : public TestWindow {
 public:
  void AppendLine(const std::string& text) override {
    TestWindow::AppendLine(text);
    appended.push_back(text);
  }
  // ClearOutput leaves this alone, so the blank lines can still be counted after the second clear.
  std::vector<std::string> appended;
};

TEST(ResetOutputAreaTest, FillsWithThirtyFiveBlankLinesAndLeavesTheAreaEmpty) {
  CountingWindow w;
  w.AppendLine("old");
  // Forgets "old", so that only the reset's own lines are counted.
  w.appended.clear();
  w.ResetOutputArea();
  EXPECT_TRUE(w.lines.empty());
  EXPECT_EQ(w.clears, 2);
  ASSERT_EQ(w.appended.size(), 35u);
  for (const std::string& line : w.appended) EXPECT_EQ(line, std::string(44, ' '));
}

}  // namespace

}  // namespace tesmora
