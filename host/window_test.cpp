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

// Counts what the default reset appends between its two clears.
class CountingWindow : public TestWindow {
 public:
  void AppendLine(const std::string& text) override {
    TestWindow::AppendLine(text);
    appended.push_back(text);
  }
  std::vector<std::string> appended;
};

TEST(ResetOutputAreaTest, FillsWithThirtyFiveBlankLinesAndLeavesTheAreaEmpty) {
  CountingWindow w;
  w.AppendLine("old");
  w.appended.clear();
  w.ResetOutputArea();
  EXPECT_TRUE(w.lines.empty());
  EXPECT_EQ(w.clears, 2);
  ASSERT_EQ(w.appended.size(), 35u);
  for (const std::string& line : w.appended) EXPECT_EQ(line, std::string(44, ' '));
}

}  // namespace

}  // namespace tesmora
