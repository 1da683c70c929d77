#include "app/records.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/test_window.h"

namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh, empty directory of its own.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "tesmora-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  static void Write(const std::string& bytes) {
    std::ofstream("kiroku.dat", std::ios::binary) << bytes;
  }
  static std::string ReadFileOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::optional<std::string> Read() {
    std::ifstream in("kiroku.dat", std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the directory, to see that no temporary file is left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

std::string Lines(const std::vector<std::string>& values, const char* end = "\r\n") {
  std::string text;
  for (const std::string& v : values) text += v + end;
  return text;
}
BestTimes Entries(std::initializer_list<std::int32_t> values) {
  BestTimes best;
  best.fill(-1);
  std::size_t i = 0;
  for (std::int32_t v : values) best[i++] = v;
  return best;
}

const std::string kFresh = Lines(std::vector<std::string>(13, "-1"));
const std::string kTwelve = Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
const std::string kThirteen = kTwelve + "12\r\n";

TEST_F(RecordsTest, LoadingFollowsTheFileRules) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nullopt: no file
    BestTimes expected;
    std::string after;
  };
  const BestTimes none = Entries({});
  const BestTimes counting = Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string big = "99999999999999999999999999999";
  const std::vector<Case> cases = {
      {"no file is created", std::nullopt, none, kFresh},
      {"empty file is reset", "", none, kFresh},
      {"five lines are reset", Lines({"1", "2", "3", "4", "5"}), none, kFresh},
      {"eleven numbers and blank lines are reset", Lines({"1", "2", "3", "4", "5", "6", "7", "8",
                                                          "9", "10", "11", "", "", ""}),
       none, kFresh},
      {"twelve lines with a final line end are kept", kTwelve,
       Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11}), kTwelve},
      {"twelve lines without a final line end are reset",
       kTwelve.substr(0, kTwelve.size() - 2), none, kFresh},
      {"thirteen lines", kThirteen, counting, kThirteen},
      {"thirteenth line without line end", kThirteen.substr(0, kThirteen.size() - 2), counting,
       kThirteen.substr(0, kThirteen.size() - 2)},
      {"line feeds alone", Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                                 "\n"),
       counting,
       Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "\n")},
      {"lines after the thirteenth are ignored", kThirteen + "13\r\n14\r\n", counting,
       kThirteen + "13\r\n14\r\n"},
      {"values out of range load as -1",
       Lines({"36000000", "-2", "35999999", "-1", "0", "+7", "007", "2147483647", "-2147483648",
              "4294967295", "-2147483649", big, "-" + big}),
       Entries({-1, -1, 35999999, -1, 0, 7, 7, -1, -1, -1, -1, -1, -1}), ""},
      {"a value out of range is repeated as -1 by a missing thirteenth",
       Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "36000000"}),
       Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}), ""},
      {"a word stops further reads", Lines({"5", "6", "7", "abc", "9", "10"}),
       Entries({5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), ""},
      {"a number glued to a word", Lines({"12abc", "9"}),
       Entries({12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}), ""},
      {"a word on the first line leaves -1 everywhere", Lines({"x", "1", "2"}), none, ""},
      {"a lone sign spends one read",
       Lines({"1", "-", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}),
       Entries({1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), ""},
      {"spaces and tabs between numbers", "  1 2\t3\r\n\r\n4 5 6 7 8 9 10 11 12 13",
       Entries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kiroku.dat");
    if (c.before) Write(*c.before);
    TestWindow window;
    EXPECT_EQ(LoadBestTimes(window), c.expected);
    // An empty expectation means: the file is left exactly as it was.
    EXPECT_EQ(Read(), c.after.empty() ? c.before : c.after);
    EXPECT_TRUE(window.problems.empty());
    EXPECT_TRUE(window.lines.empty());
    EXPECT_TRUE(window.boxes.empty());
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
}

TEST_F(RecordsTest, SaveWritesThirteenLinesWithCarriageReturnAndLineFeed) {
  TestWindow window;
  const BestTimes best = Entries({-1, 0, 35999999, 83, 100});
  ASSERT_TRUE(SaveBestTimes(best, window));
  EXPECT_EQ(Read(), Lines({"-1", "0", "35999999", "83", "100", "-1", "-1", "-1", "-1", "-1", "-1",
                           "-1", "-1"}));
  EXPECT_EQ(LoadBestTimes(window), best);
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  EXPECT_TRUE(window.problems.empty());
}

TEST_F(RecordsTest, SaveKeepsThePermissionsOfTheFileItReplaces) {
  Write(kThirteen);
  fs::permissions("kiroku.dat", fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read);
  TestWindow window;
  ASSERT_TRUE(SaveBestTimes(Entries({}), window));
  EXPECT_EQ(fs::status("kiroku.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RecordsTest, OfferReplacesOnlyAMissingOrWorseTime) {
  struct Case {
    std::int32_t stored;
    std::int32_t offered;
    bool written;
  };
  const Case cases[] = {
      {100, 100, false}, {99, 100, false},     {101, 100, true},       {-1, 100, true},
      {-1, 0, true},     {-1, -3, false},      {100, -3, false},       {-1, 36000000, false},
      {-1, 35999999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " offered " << c.offered);
    fs::remove("kiroku.dat");
    BestTimes best = Entries({1, 2, 3, c.stored});
    const BestTimes before = best;
    TestWindow window;
    std::string problem;
    EXPECT_TRUE(OfferBestTime(&best, 3, c.offered, &problem));
    EXPECT_EQ(problem, "");
    if (c.written) {
      BestTimes expected = before;
      expected[3] = c.offered;
      EXPECT_EQ(best, expected);
      EXPECT_EQ(LoadBestTimes(window), expected);
    } else {
      EXPECT_EQ(best, before);
      EXPECT_FALSE(fs::exists("kiroku.dat"));
    }
    EXPECT_TRUE(window.problems.empty());
  }
  fs::remove("kiroku.dat");
  BestTimes best = Entries({});
  std::string problem;
  EXPECT_TRUE(OfferBestTime(&best, 13, 5, &problem));
  EXPECT_TRUE(OfferBestTime(&best, -1, 5, &problem));
  EXPECT_EQ(best, Entries({}));
  EXPECT_FALSE(fs::exists("kiroku.dat"));
}

TEST_F(RecordsTest, AFileThatCannotBeCreatedIsReportedAndTheEntriesStayValid) {
  // The directory the process is in disappears: nothing can be created in it,
  // whoever runs the test.
  fs::remove(dir_);
  TestWindow window;
  EXPECT_EQ(LoadBestTimes(window), Entries({}));
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("kiroku.dat"), std::string::npos);
  EXPECT_NE(window.problems[0].find("No such file or directory"), std::string::npos);

  BestTimes best = Entries({});
  std::string problem;
  EXPECT_FALSE(OfferBestTime(&best, 2, 40, &problem));
  EXPECT_EQ(best, Entries({-1, -1, 40}));
  EXPECT_NE(problem.find("kiroku.dat"), std::string::npos);
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(window.problems.size(), 1u);
  EXPECT_TRUE(window.boxes.empty());
  fs::create_directory(dir_);
}

TEST_F(RecordsTest, ARecordsFileThatIsADirectoryIsNeitherReadNorReplaced) {
  fs::create_directory("kiroku.dat");
  TestWindow window;
  EXPECT_EQ(LoadBestTimes(window), Entries({}));
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("kiroku.dat"), std::string::npos);
  EXPECT_FALSE(SaveBestTimes(Entries({5}), window));
  ASSERT_EQ(window.problems.size(), 2u);
  EXPECT_NE(window.problems[1].find("kiroku.dat"), std::string::npos);
  EXPECT_TRUE(fs::is_directory("kiroku.dat"));
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});  // no temporary file left
}

TEST_F(RecordsTest, TheSaveRereadsTheFileAndChangesOnlyItsEntry) {
  Write(Lines({"50", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
  TestWindow window;
  BestTimes best = LoadBestTimes(window);
  // Meanwhile the file gets a time for choice 1 and a better one for choice 4.
  Write(Lines({"50", "77", "-1", "-1", "20", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
  std::string problem;
  EXPECT_TRUE(OfferBestTime(&best, 3, 100, &problem)) << problem;
  EXPECT_TRUE(OfferBestTime(&best, 4, 30, &problem)) << problem;
  const BestTimes expected = Entries({50, 77, -1, 100, 20});
  EXPECT_EQ(best, expected);
  EXPECT_EQ(Read(), Lines({"50", "77", "-1", "100", "20", "-1", "-1", "-1", "-1", "-1", "-1",
                           "-1", "-1"}));
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  EXPECT_TRUE(window.problems.empty());
}

TEST_F(RecordsTest, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
  const std::string outside = (dir_.parent_path() / (dir_.filename().string() + "-outside")).string();
  std::ofstream(outside, std::ios::binary) << kThirteen;
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* kind;
  };
  const Case cases[] = {
      {"a link to good records elsewhere", [&] { fs::create_symlink(outside, "kiroku.dat"); },
       "シンボリックリンク"},
      {"a dangling link", [] { fs::create_symlink("nowhere", "kiroku.dat"); },
       "シンボリックリンク"},
      {"a FIFO that nobody writes to", [] { ASSERT_EQ(mkfifo("kiroku.dat", 0666), 0); },
       "名前付きパイプ"},
      {"a directory", [] { fs::create_directory("kiroku.dat"); }, "ディレクトリ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kiroku.dat");
    c.make();
    TestWindow window;
    BestTimes best = LoadBestTimes(window);  // returns at once, FIFO or not
    EXPECT_EQ(best, Entries({}));
    std::string problem;
    EXPECT_FALSE(OfferBestTime(&best, 1, 9, &problem));
    EXPECT_FALSE(SaveBestTimes(best, window));
    const std::string message = std::string("kiroku.dat は通常のファイルではありません。（") + c.kind + "）";
    EXPECT_EQ(window.problems, std::vector<std::string>(2, message));
    EXPECT_EQ(problem, message);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("kiroku.dat")));
    EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  }
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(ReadFileOf(outside), kThirteen);
  fs::remove(outside);
}

// Runs body in a child process as an unprivileged user (nobody, when the
// test runs as the superuser, whom permission bits do not stop), in the
// test's directory, which that user then owns.  Failures inside body are
// printed by the child.  Returns the child's status: 0 when body saw no
// failure, 1 when it did, 3 when the child could not become nobody.
constexpr int kNoUnprivilegedUser = 3;
int AsUnprivileged(const fs::path& dir, const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  if (root && chown(dir.c_str(), kNobody, kNobody) != 0) return kNoUnprivilegedUser;
  const pid_t pid = fork();
  if (pid < 0) return kNoUnprivilegedUser;
  if (pid == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kNoUnprivilegedUser);
    }
    body();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

TEST_F(RecordsTest, FilesThatCannotBeReadOrWrittenAreNeverReplaced) {
  struct Case {
    const char* what;
    std::string before;
    fs::perms file;       // permissions of kiroku.dat
    fs::perms directory;  // permissions of the directory
    const char* load_problem;   // "": none
    const char* offer_problem;  // reason of the failed save
  };
  const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec;
  const fs::perms rwx = fs::perms::owner_all;
  const Case cases[] = {
      {"an unreadable file", kThirteen, fs::perms::none, rwx,
       "kiroku.dat を読めませんでした。（Permission denied）",
       "kiroku.dat を読めませんでした。（Permission denied）"},
      {"a read-only file", kThirteen, fs::perms::owner_read, rwx, "",
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）"},
      {"a read-only file too short to keep", Lines({"1", "2"}), fs::perms::owner_read, rwx,
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）",
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）"},
      {"a read-only directory", kThirteen, fs::perms::owner_read | fs::perms::owner_write, rx, "",
       "kiroku.dat を書き込めませんでした。（Permission denied）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir_, rwx);
    fs::remove("kiroku.dat");
    Write(c.before);
    if (geteuid() == 0) {
      ASSERT_EQ(chown("kiroku.dat", 65534, 65534), 0);
    }
    fs::permissions("kiroku.dat", c.file);
    fs::permissions(dir_, c.directory);
    const int status = AsUnprivileged(dir_, [&c] {
      TestWindow window;
      BestTimes best = LoadBestTimes(window);
      EXPECT_EQ(window.problems.size(), *c.load_problem == '\0' ? 0u : 1u);
      if (!window.problems.empty()) {
        EXPECT_EQ(window.problems[0], c.load_problem);
      }
      std::string problem;
      EXPECT_TRUE(OfferBestTime(&best, 12, best[12], &problem));  // nothing to write
      EXPECT_FALSE(OfferBestTime(&best, 5, 4, &problem));
      EXPECT_EQ(best[5], 4);
      EXPECT_EQ(problem, c.offer_problem);
    });
    fs::permissions(dir_, rwx);
    if (status == kNoUnprivilegedUser) {
      GTEST_SKIP() << "this machine cannot run a process as an unprivileged user";
    }
    EXPECT_EQ(status, 0);
    fs::permissions("kiroku.dat", fs::perms::owner_read);
    EXPECT_EQ(Read(), c.before);
    EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  }
}

}  // namespace
