/*
 * Tests the history through real database files in a temporary directory, and the choice of best
 * milliseconds on rows made in memory. The fixture supplies a machine with fixed facts, a ready
 * report and a warning sink that fills warnings_. Most tests record through a RunHistory, let it
 * go out of scope, then read the same path back with ReadHistory. Others prepare the place
 * beforehand, with a plain file in the way, a damaged database or a hostile umask, and check both
 * the warnings and what is left on disk.
 */
#include "app/history.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

class RunHistoryTest : public InTempDirTest {
 protected:
  static Platform Machine() {
    Platform p = FixedMachine([](int) { return std::int64_t{1000}; });
    p.cpu_model = [] { return std::string("Test CPU 3000"); };
    return p;
  }
  // The two verdicts differ on purpose of the check: a mix-up of the roundoff and known_digits
  // columns would show. The start time is the same for every report, so rows of one test tie on
  // it.
  static RunReport Report(std::int64_t ms, bool finished = true) {
    RunReport r;
    r.finished = finished;
    r.choice = 6;
    r.digits = 1048576;
    r.threads = 3;
    r.level = SimdLevel::kPlain;
    r.start_time = 1800000000;
    r.elapsed_ms = ms;
    r.roundoff = CheckVerdict::kPassed;
    r.known_digits = CheckVerdict::kFailed;
    return r;
  }
  // The callback holds a pointer to the fixture, so a RunHistory given it must not outlive the
  // test.
  HistoryWarning Collect() {
    return [this](const std::string& text) { warnings_.push_back(text); };
  }
  // Neither parent directory exists at first, so recording has to create both.
  std::string Path() const { return (dir_ / "data" / "tesmora" / "history.sqlite").string(); }

  std::vector<std::string> warnings_;
};

TEST(BestTimeMillisTest, OnlyAPassedComputeRunOfTheSameChoiceSecondsAndDirectory) {
  const auto row = [](const char* command, int choice, std::int64_t ms, const char* dir,
                      const char* known = "passed") {
    HistoryRow r;
    r.command = command;
    r.choice = choice;
    // Has to agree with ChoiceDigits, or the row would be skipped for its digit count: choice 0
    // gives 16384, choice 4 gives 262144.
    r.digits = std::int64_t{1} << (choice + 14);
    r.time_ms = ms;
    r.roundoff = "passed";
    r.known_digits = known;
    r.directory = dir;
    return r;
  };
  BestTimes best;
  best.fill(-1);
  best[0] = 1;
  best[1] = 2;
  best[2] = 3;
  // Choice 3 has a time but no row at all, so it must stay at -1.
  best[3] = 4;
  // Zero seconds is a valid best time, which the 999 ms run below matches.
  best[4] = 0;
  const std::vector<HistoryRow> rows = {
      row("compute", 0, 1726, "/here"),
      row("compute", 0, 1469, "/here"),
      row("compute", 0, 1100, "/elsewhere"),         // another directory's records
      row("stress", 0, 1001, "/here"),               // stress keeps no records
      row("compute", 0, 1050, "/here", "failed"),    // a failed run
      row("compute", 1, 2999, "/here"),
      row("compute", 1, 3001, "/here"),              // other seconds
      row("compute", 2, 2999, "/here"),              // no run of the best's seconds
      row("compute", 5, 7000, "/here"),              // a choice without a best time
      row("compute", 4, 999, "/here"),
  };
  const BestMillis millis = BestTimeMillis(best, rows, "/here");
  // For choice 0 the rows of 1100, 1001 and 1050 ms are all faster than 1469 and also cut to 1
  // second, so each would win if its own filter (directory, command, verdict) were missing.
  const std::int64_t expected[] = {1469, 2999, -1, -1, 999, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(millis[i], expected[i]) << i;
  for (int i = 6; i < kChoiceCount; ++i) EXPECT_EQ(millis[i], -1) << i;
}

TEST_F(RunHistoryTest, FinishedRunsAreRecordedWithTheMachineAndTheDirectory) {
  {
    // The inner scope destroys the history, and with it its open database, before the rows are
    // read back.
    RunHistory history(true, Machine(), Path(), Collect());
    history.Record("stress", Report(1469));
    history.Record("stress", Report(5, false));  // cut short: not recorded
    history.Record("stress", Report(874));
  }
  EXPECT_TRUE(warnings_.empty());
  std::vector<HistoryRow> rows;
  std::string problem;
  ASSERT_TRUE(ReadHistory(0, &rows, &problem, Path())) << problem;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time_ms, 874);  // the same start: the later row first
  EXPECT_EQ(rows[1].time_ms, 1469);
  const HistoryRow& row = rows[0];
  EXPECT_EQ(row.start, 1800000000);
  EXPECT_EQ(row.command, "stress");
  EXPECT_EQ(row.choice, 6);
  EXPECT_EQ(row.digits, 1048576);
  EXPECT_EQ(row.threads, 3);
  EXPECT_EQ(row.level, "plain");
  EXPECT_EQ(row.cpu, "Test CPU 3000");
  EXPECT_GE(row.cores, 1);
  // Machine() replaces only the processor name, so this figure comes from FixedMachine.
  EXPECT_EQ(row.memory_bytes, std::uint64_t{64} << 30);
  EXPECT_EQ(row.roundoff, "passed");
  EXPECT_EQ(row.known_digits, "failed");
  EXPECT_EQ(row.version, ProgramVersion());
  EXPECT_EQ(fs::path(row.directory), fs::current_path());
}

TEST_F(RunHistoryTest, TurnedOffItRecordsNothing) {
  RunHistory(false, Machine(), Path(), Collect()).Record("compute", Report(10));
  setenv("TESMORA_NO_HISTORY", "1", 1);
  // The variable must be set before the constructor runs, because that is where it is read. The
  // temporary lives to the end of the statement.
  RunHistory(true, Machine(), Path(), Collect()).Record("compute", Report(10));
  unsetenv("TESMORA_NO_HISTORY");
  EXPECT_FALSE(fs::exists(dir_ / "data"));
  EXPECT_TRUE(warnings_.empty());
  // "0" and "" leave it on.
  for (const char* value : {"0", ""}) {
    setenv("TESMORA_NO_HISTORY", value, 1);
    RunHistory(true, Machine(), Path(), Collect()).Record("compute", Report(10));
  }
  unsetenv("TESMORA_NO_HISTORY");
  std::vector<HistoryRow> rows;
  std::string problem;
  ASSERT_TRUE(ReadHistory(0, &rows, &problem, Path()));
  EXPECT_EQ(rows.size(), 2u);
}

// A history that cannot be had is one warning for the whole command, and
// the command goes on.
TEST_F(RunHistoryTest, AHistoryThatCannotBeOpenedIsOneWarning) {
  // A plain file named data takes the place of the first directory in Path(), so the directories
  // cannot be created.
  std::ofstream("data") << "a file where the directory should be\n";
  RunHistory history(true, Machine(), Path(), Collect());
  for (int run = 0; run < 3; ++run) history.Record("stress", Report(100 + run));
  ASSERT_EQ(warnings_.size(), 1u);
  // Only the start is compared; the reason in the brackets is left open.
  EXPECT_EQ(warnings_[0].rfind("履歴 " + Path() + " を開けませんでした。（", 0), 0u) << warnings_[0];
  EXPECT_EQ(ReadFileBytes("data"), "a file where the directory should be\n");
}

TEST_F(RunHistoryTest, ADamagedHistoryIsSetAsideAndTheRunRecorded) {
  fs::create_directories(fs::path(Path()).parent_path());
  // 4096 bytes of 'z' lack the header of a SQLite database, so the file cannot be opened as one.
  std::ofstream(Path(), std::ios::binary) << std::string(4096, 'z');
  RunHistory(true, Machine(), Path(), Collect()).Record("compute", Report(42));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "履歴 " + Path() + " は壊れていたため " + Path() +
                              ".damaged-1 として残し、新しく作りました。");
  EXPECT_EQ(ReadFileBytes(Path() + ".damaged-1"), std::string(4096, 'z'));
  std::vector<HistoryRow> rows;
  std::string problem;
  ASSERT_TRUE(ReadHistory(0, &rows, &problem, Path()));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].time_ms, 42);
}

// The directories and the database it makes are the user's alone, and
// usable whatever the umask.
TEST_F(RunHistoryTest, ItsFilesAreTheUsersWhateverTheUmask) {
  // This mask strips every permission bit from newly created files and directories, so the modes
  // expected below can only come from setting them explicitly. The mask belongs to the whole
  // process and is put back before the checks.
  const mode_t old = umask(0777);
  RunHistory(true, Machine(), Path(), Collect()).Record("compute", Report(7));
  umask(old);
  EXPECT_TRUE(warnings_.empty());
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions(); };
  EXPECT_EQ(mode(dir_ / "data"), fs::perms::owner_all);
  EXPECT_EQ(mode(dir_ / "data" / "tesmora"), fs::perms::owner_all);
  EXPECT_EQ(mode(Path()), fs::perms::owner_read | fs::perms::owner_write);
  std::vector<HistoryRow> rows;
  std::string problem;
  ASSERT_TRUE(ReadHistory(0, &rows, &problem, Path())) << problem;
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(RunHistoryTest, NoHistoryYetHoldsNoRowsAndCreatesNothing) {
  // Starting with one row shows that ReadHistory empties the vector even when there is no database
  // to read.
  std::vector<HistoryRow> rows{HistoryRow{}};
  std::string problem;
  EXPECT_TRUE(ReadHistory(0, &rows, &problem, Path()));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(DirectoryEmpty());
}

}  // namespace

}  // namespace tesmora
