// The Compute command keeps the records: the time its output offers goes
// into "kiroku.dat", and records that cannot take it end the command with
// their warning after the digits and the log are written.
#include "app/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/choices.h"
#include "host/platform.h"
#include "host/test_window.h"
#include "run/iteration_hook.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

class ComputeCommandTest : public InTempDirTest {
 protected:
  // A machine whose clocks stand still: every run takes 0 seconds.
  static Platform StillClock() {
    Platform p = FixedMachine([](int) { return std::int64_t{1000}; });
    p.monotonic_ms = [] { return std::int64_t{5000}; };
    return p;
  }
};

// The seconds shown, logged and recorded are the run's milliseconds cut
// down, whatever second boundaries the wall clock crossed: a run of 1.469 s
// whose wall clock moved 2 s is 1 s, one of 0.874 s whose wall clock moved
// 1 s is 0 s, so the best time belongs to the fastest run.
TEST_F(ComputeCommandTest, SecondsComeFromTheMillisecondsNotTheWallClock) {
  struct Case {
    std::int64_t ms;       // the run's time on the monotonic clock
    std::int64_t wall_s;   // what the wall clock moved meanwhile
    const char* seconds;   // the whole seconds shown and logged
    const char* verdict;   // the verdict's time
    const char* best;      // the first line of kiroku.dat afterwards
  };
  const Case cases[] = {
      {1469, 2, "01", "01.469", "1"},
      {1726, 1, "01", "01.726", "1"},  // not better than 1 s: kept
      {874, 1, "00", "00.874", "0"},
      {1999, 0, "01", "01.999", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    // The monotonic clock moves evenly over the ten readings of a run of
    // choice 0 (the start, nine lines' worth), the wall clock all at once.
    Platform platform = FixedMachine([&c](int i) { return 1000 + (i < 2 ? 0 : c.wall_s); });
    platform.monotonic_ms = [&c, calls = 0]() mutable {
      return 50000 + std::min(calls++, 9) * c.ms / 9;
    };
    TestWindow window(0);
    RunCompute(window, platform, 1, IterationHooks{});
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
    ASSERT_EQ(window.lines.size(), 3u + 1 + 7 + 2);
    for (int k = 0; k <= 7; ++k) {  // the initial values' line and the loops'
      const std::int64_t s = (k + 1) * c.ms / 9 / 1000;
      EXPECT_EQ(window.lines[3 + k].substr(0, 22), "   0時間 00分 0" + std::to_string(s) + "秒")
          << k;
    }
    EXPECT_EQ(window.lines[11], std::string("   0時間 00分 ") + c.seconds +
                                    "秒  計算結果をpi.datに出力しました。");
    EXPECT_EQ(window.lines[12], std::string("   0時間 00分 ") + c.verdict +
                                    "秒  計算結果は既知の値と一致しました。");
    const std::string log = ReadFileBytes("pi.log");
    ASSERT_GE(log.size(), 2u);
    const std::size_t before = log.rfind("\r\n", log.size() - 3);
    const std::string last = log.substr(before == std::string::npos ? 0 : before + 2);
    // " 0時間 00分 SS秒" in code page 932.
    EXPECT_NE(last.find(std::string(" 0\x8e\x9e\x8a\xd4 00\x95\xaa ") + c.seconds + "\x95\x62"),
              std::string::npos);
    const std::string records = ReadFileBytes("kiroku.dat");
    EXPECT_EQ(records.substr(0, records.find("\r\n")), c.best);
  }
}

TEST_F(ComputeCommandTest, TheTimeGoesIntoTheRecordsOnlyWhenItIsBetter) {
  std::string rest;
  for (int i = 1; i < kChoiceCount; ++i) rest += "-1\r\n";
  struct Case {
    const char* what;
    const char* before;  // the records file before the run; nullptr: none
    std::string after;
  };
  const Case cases[] = {
      {"no records yet", nullptr, "0\r\n" + rest},
      {"a slower time", "7\r\n", "0\r\n" + rest},
      {"the same time: nothing written", "0\r\n", "0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kiroku.dat");
    if (c.before != nullptr) std::ofstream("kiroku.dat", std::ios::binary) << c.before;
    TestWindow window(0);
    RunCompute(window, StillClock(), 1, IterationHooks{});
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
    EXPECT_TRUE(window.problems.empty());
    EXPECT_EQ(ReadFileBytes("kiroku.dat"), c.after);
  }
}

TEST_F(ComputeCommandTest, RecordsThatAreNoRegularFileGiveTheLastWord) {
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
  std::ofstream(outside, std::ios::binary) << "precious\n";
  fs::create_symlink(outside, "kiroku.dat");
  TestWindow window(0);
  RunCompute(window, StillClock(), 1, IterationHooks{});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "kiroku.dat は通常のファイルではありません。（シンボリックリンク）");
  EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
  EXPECT_NE(window.lines.back().find("計算結果は既知の値と一致しました。"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file("pi.dat"));
  EXPECT_TRUE(fs::is_regular_file("pi.log"));
  EXPECT_TRUE(fs::is_symlink("kiroku.dat"));
  EXPECT_EQ(ReadFileBytes(outside.string()), "precious\n");
  fs::remove(outside);
}

// An unreadable records line is reported once per Compute: the run's own
// choice's line where its time is refused (or at the end of a run that
// never offers one), any other line when the records are loaded.
TEST_F(ComputeCommandTest, AnUnreadableRecordsLineIsReportedOnce) {
  const std::string line1 = "kiroku.dat の 1 行目は記録として読めません。未計算として扱い、その行はそのまま残します。";
  const std::string line2 = "kiroku.dat の 2 行目は記録として読めません。未計算として扱い、その行はそのまま残します。";
  const std::string refused = "kiroku.dat の 1 行目は記録として読めないため、その行も時間も書き込みません。";
  struct Case {
    const char* what;
    int choice;
    bool memory;  // false: the machine has no memory free, the run is refused
    std::vector<std::string> problems;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"the run's own line", 0, true, {}, {refused}},
      {"another choice's line", 1, true, {line1}, {"計算が終了しました。"}},
      {"the run's own line, the run refused", 0, false, {line1}, {"メモリが不足です。"}},
      {"another choice's line, the run refused", 1, false, {line1}, {"メモリが不足です。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("kiroku.dat", std::ios::binary) << "abc\r\n";
    Platform platform = StillClock();
    if (!c.memory) {
      platform.memory_status = [](MemoryStatus* m) {
        *m = MemoryStatus{std::uint64_t{1} << 30, std::uint64_t{1} << 29};
        m->limit.file = "/sys/fs/cgroup/memory.max";  // a cgroup without room
        m->limit.limit_bytes = m->limit.used_bytes = std::uint64_t{1} << 20;
        return true;
      };
    }
    TestWindow window(c.choice);
    RunCompute(window, platform, 1, IterationHooks{});
    EXPECT_EQ(window.problems, c.problems);
    std::vector<std::string> boxes;
    for (const auto& box : window.boxes) boxes.push_back(box.first.substr(0, c.boxes[0].size()));
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(ReadFileBytes("kiroku.dat").rfind("abc\r\n", 0), 0u);  // the line kept
  }
  // Two unreadable lines, one of them the run's: each named once.
  std::ofstream("kiroku.dat", std::ios::binary) << "abc\r\n1.5\r\n";
  TestWindow window(0);
  RunCompute(window, StillClock(), 1, IterationHooks{});
  EXPECT_EQ(window.problems, std::vector<std::string>{line2});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, refused);
}

// The records view shows, beside a best time, its milliseconds from the
// history: the fastest run of this directory whose whole seconds are the
// best time.
TEST_F(ComputeCommandTest, RecordsShowTheMillisecondsOfTheBestTimeFromTheHistory) {
  struct Case {
    std::int64_t ms;   // the run's time
    const char* line;  // the records view's first line afterwards
  };
  const Case cases[] = {
      {1726, "    1.6万桁   0時間 00分 01秒    1.726秒"},
      {1469, "    1.6万桁   0時間 00分 01秒    1.469秒"},
      {1501, "    1.6万桁   0時間 00分 01秒    1.469秒"},  // not the fastest
      {874, "    1.6万桁   0時間 00分 00秒    0.874秒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    Platform platform = FixedMachine([](int) { return std::int64_t{1000}; });
    platform.monotonic_ms = [&c, calls = 0]() mutable {
      return 50000 + std::min(calls++, 9) * c.ms / 9;
    };
    TestWindow window(0);
    Button1Click(window, platform, 1);
    ASSERT_EQ(window.boxes.size(), 1u);
    TestWindow view;
    Button4Click(view);
    ASSERT_EQ(view.lines.size(), static_cast<std::size_t>(kChoiceCount));
    EXPECT_EQ(view.lines[0], c.line);
    // The choices without a time keep their note.
    EXPECT_EQ(view.lines[1], std::string(kDigitLabels[1]) + "  -- まだ未計算です。");
  }
  // A best time the history does not know (written by hand, or by a run
  // whose history was off) keeps its line alone.
  std::ofstream("kiroku.dat", std::ios::binary) << "5\r\n";
  TestWindow view;
  Button4Click(view);
  EXPECT_EQ(view.lines[0], "    1.6万桁   0時間 00分 05秒");
}

}  // namespace

}  // namespace tesmora
