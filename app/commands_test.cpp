// The Compute command keeps the records: the time its output offers goes
// into "kiroku.dat", and records that cannot take it end the command with
// their warning after the digits and the log are written.
#include "app/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/choices.h"
#include "host/test_window.h"
#include "run/iteration_hook.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

class ComputeCommandTest : public InTempDirTest {
 protected:
  // A machine whose clock stands still: every run takes 0 seconds.
  static Platform StillClock() {
    return FixedMachine([](int) { return std::int64_t{1000}; });
  }
};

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

}  // namespace

}  // namespace tesmora
