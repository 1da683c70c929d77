/*
 * Tests the loading, saving and offering of best times against real files rather than a fake file
 * layer. The records file name is relative, so the fixture moves the process into a fresh
 * directory for each test. Most tests walk a table of cases: they put a file in place, call the
 * functions, then compare the returned entries, the file's bytes and the names left in the
 * directory. Loading and saving report through the window, while an offer hands its text back in a
 * string, so the two are checked separately. Cases that depend on permission bits run in a forked
 * child, whose exit status is all that comes back.
 */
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

#include "host/test_window.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh, empty directory of its own.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    // mkdtemp overwrites the six X characters in place, so pattern must be a writable buffer and
    // holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tesmora-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  // Leaves the directory before deleting it. The owner's permissions are restored first because a
  // test that stops early may leave the directory read-only, and its contents could then not be
  // removed. The error_code overloads keep a failed clean-up from throwing.
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  // Replaces the whole content. The temporary stream closes at the end of the statement, so the
  // bytes are in the file when the function returns; binary mode keeps CR LF as given.
  static void Write(const std::string& bytes) {
    std::ofstream("kiroku.dat", std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string here, unlike Read, which tells the two
  // apart.
  static std::string ReadFileOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // nullopt means the file could not be opened, an empty string that it has no bytes. The loading
  // test needs this difference to show that a missing file was not created.
  static std::optional<std::string> Read() {
    std::ifstream in("kiroku.dat", std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the directory, to see that no temporary file is left.
  std::vector<std::string> Names() const {
    // The iteration order is unspecified and the names are not sorted, so callers compare the
    // result with a single name or check only its size.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

// The line end follows the last value too; a case that wants a file without a final line end cuts
// two characters off the result.
std::string Lines(const std::vector<std::string>& values, const char* end = "\r\n") {
  std::string text;
  for (const std::string& v : values) text += v + end;
  return text;
}
// Choices without a value get -1, as a load gives for entries the file lacks. There must be no
// more than kChoiceCount values, since the index is not checked.
BestTimes Entries(std::initializer_list<std::int32_t> values) {
  BestTimes best;
  best.fill(-1);
  std::size_t i = 0;
  for (std::int32_t v : values) best[i++] = v;
  return best;
}

// "0" .. "count - 1", one a line.
std::vector<std::string> Counting(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i));
  return lines;
}
// What a load must give for a file made of Counting(count): the entry of each choice below count
// equals its index, the rest are -1. count must not exceed kChoiceCount.
BestTimes CountingEntries(int count) {
  BestTimes best;
  best.fill(-1);
  for (int i = 0; i < count; ++i) best[static_cast<std::size_t>(i)] = i;
  return best;
}
// lines, each with CR LF, with the lines from index `from` replaced by more.
std::vector<std::string> With(std::vector<std::string> lines, std::size_t from,
                              const std::vector<std::string>& more) {
  // Lines past the end are appended, so the result can be longer than the input: {"1", "2", "3"}
  // from index 2 with {"a", "b"} gives "1", "2", "a", "b". With from equal to the size, everything
  // is appended. The line ends are added later by Lines.
  for (std::size_t i = 0; i < more.size(); ++i) {
    if (from + i < lines.size()) {
      lines[from + i] = more[i];
    } else {
      lines.push_back(more[i]);
    }
  }
  return lines;
}
// The complete message for unreadable entries. lines uses numbers counted from 1, so the entry at
// index 1 is "2"; several are joined as "1, 2, 6".
std::string Unknown(const char* lines) {
  return std::string("kiroku.dat の ") + lines +
         " 行目は記録として読めません。未計算として扱い、その行はそのまま残します。";
}

const std::string kFresh = Lines(std::vector<std::string>(kChoiceCount, "-1"));
// Each line's value is its own index, so an entry that lands on the wrong choice shows up as a
// wrong number.
const std::string kFull = Lines(Counting(kChoiceCount));

// Each case gives the file's bytes, the entries they must load as and the one message expected.
// The file is read back after the load to prove that reading changes nothing, even where the
// content is short or unreadable.
TEST_F(RecordsTest, LoadingReadsEachLineAndNeverWrites) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nullopt: no file
    BestTimes expected;
    std::string problem;  // "": none
  };
  const BestTimes none = Entries({});
  const std::string big = "99999999999999999999999999999";
  // The best times 50, then 700, 800, ... for the later choices.
  std::vector<std::string> hundreds = {"50"};
  // Values that differ from each other and from their index, so a shift by one line cannot go
  // unnoticed. Choice 1 gets (1 + 5) * 100 = 600, choice 2 gets 700.
  BestTimes hundreds_entries = Entries({50});
  for (int i = 1; i < kChoiceCount; ++i) {
    hundreds.push_back(std::to_string((i + 5) * 100));
    hundreds_entries[static_cast<std::size_t>(i)] = (i + 5) * 100;
  }
  const std::vector<Case> cases = {
      {"no file", std::nullopt, none, ""},
      {"an empty file", "", none, ""},
      {"five lines keep their entries", Lines({"1", "2", "3", "4", "5"}),
       Entries({1, 2, 3, 4, 5}), ""},
      {"eleven lines keep their entries",
       Lines({"5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}),
       Entries({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), ""},
      {"one line fewer than the choices, without a final line end",
       Lines(Counting(kChoiceCount - 1)).substr(0, Lines(Counting(kChoiceCount - 1)).size() - 2),
       CountingEntries(kChoiceCount - 1), ""},
      {"one line fewer than the choices", Lines(Counting(kChoiceCount - 1)),
       CountingEntries(kChoiceCount - 1), ""},
      {"a line for every choice", kFull, CountingEntries(kChoiceCount), ""},
      {"the last line without line end", kFull.substr(0, kFull.size() - 2),
       CountingEntries(kChoiceCount), ""},
      {"line feeds alone", Lines(Counting(kChoiceCount), "\n"), CountingEntries(kChoiceCount), ""},
      {"lines after the last choice's are not entries",
       kFull + "13\r\nfrom a later version\r\n", CountingEntries(kChoiceCount), ""},
      {"empty lines at the end are no lines", Lines({"1", "2", "", " ", ""}), Entries({1, 2}), ""},
      {"spaces, tabs, a plus sign and leading zeros", Lines({" 1", "2\t", "+3", "007", "-1"}),
       Entries({1, 2, 3, 7, -1}), ""},
      {"values out of range are unknown",
       Lines({"36000000", "-2", "35999999", "-1", "0", "2147483647", "-2147483648", big}),
       Entries({-1, -1, 35999999, -1, 0}), Unknown("1, 2, 6, 7, 8")},
      {"an unreadable line fakes no other entry", Lines(With(hundreds, 1, {"x"})),
       [&] {
         // The lambda is called on the spot: the expected entries are those of the good file with
         // -1 at the one line that was spoilt.
         BestTimes b = hundreds_entries;
         b[1] = -1;
         return b;
       }(),
       Unknown("2")},
      {"a word on the first line", Lines(With(hundreds, 0, {"x"})),
       [&] {
         BestTimes b = hundreds_entries;
         b[0] = -1;
         return b;
       }(),
       Unknown("1")},
      {"a fraction", Lines(With(hundreds, 0, {"3.7"})),
       [&] {
         BestTimes b = hundreds_entries;
         b[0] = -1;
         return b;
       }(),
       Unknown("1")},
      {"an empty first line shifts nothing", Lines(With(hundreds, 0, {""})),
       [&] {
         // Only blank lines at the end of the file are dropped. A blank line before other entries
         // stays in place as an unknown entry, so the later times keep their choices.
         BestTimes b = hundreds_entries;
         b[0] = -1;
         return b;
       }(),
       Unknown("1")},
      {"a number glued to a word, a lone sign, two numbers on a line",
       Lines({"12abc", "-", "1 2", "4"}), Entries({-1, -1, -1, 4}), Unknown("1, 2, 3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's file has to go, or the case without a file would load it.
    fs::remove("kiroku.dat");
    if (c.before) Write(*c.before);
    TestWindow window;
    // LoadBestTimes passes -1 as the running choice, which matches no line, so none of the unknown
    // entries is held back from the report.
    EXPECT_EQ(LoadBestTimes(window), c.expected);
    EXPECT_EQ(Read(), c.before);  // never written, never created
    if (c.problem.empty()) {
      EXPECT_TRUE(window.problems.empty());
    } else {
      // One message names all unknown lines together; a message per line would fail here.
      EXPECT_EQ(window.problems, std::vector<std::string>{c.problem});
    }
    EXPECT_TRUE(window.lines.empty());
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(Names().size(), c.before ? 1u : 0u);
  }
}

// Starts without a file, so the save has no old lines to keep and writes exactly kChoiceCount of
// them. The values include both ends of the valid range, 0 and 35999999, and must survive the
// round trip.
TEST_F(RecordsTest, SaveWritesOneLinePerChoiceWithCarriageReturnAndLineFeed) {
  TestWindow window;
  const BestTimes best = Entries({-1, 0, 35999999, 83, 100});
  ASSERT_TRUE(SaveBestTimes(best, window));
  EXPECT_EQ(Read(), Lines(With(std::vector<std::string>(kChoiceCount, "-1"), 0,
                               {"-1", "0", "35999999", "83", "100"})));
  EXPECT_EQ(LoadBestTimes(window), best);
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  EXPECT_TRUE(window.problems.empty());
}

// What a save keeps of the file it replaces: the entries of a short file,
// the lines it could not read and the lines after the last choice's.
TEST_F(RecordsTest, TheSaveKeepsWhatItCannotReadAndWhatItDoesNotKnow) {
  const std::vector<std::string> eleven = {"5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
  std::vector<std::string> with_unknown = Counting(kChoiceCount);
  with_unknown[1] = "x";
  with_unknown[2] = "3.7";
  const std::vector<std::string> later = {"42", "from a later version"};
  // saved is separate from the return value because an offer that has nothing to improve also
  // returns true. The expected return value is derived from problem being empty.
  struct Case {
    const char* what;
    std::string before;
    int choice;
    std::int32_t time;
    bool saved;
    std::string after;  // the file afterwards
    std::string problem;
  };
  // Offering 0 where the file holds 0 for choice 0 is no improvement, so nothing is written. The
  // refused case gets further: choice 1 loads as -1, so a time of 1 looks new, and only the check
  // against the file's unknown lines stops the write. In the short file, 4 beats the stored 5, and
  // the rewrite fills the absent lines with -1.
  const std::vector<Case> cases = {
      {"a short file keeps its entries and gains the missing ones", Lines(eleven), 0, 4, true,
       Lines(With(With(eleven, 0, {"4"}), eleven.size(),
                  std::vector<std::string>(kChoiceCount - eleven.size(), "-1"))),
       ""},
      {"a short file and the last choice", Lines(eleven), kChoiceCount - 1, 99, true,
       Lines(With(With(eleven, eleven.size(),
                       std::vector<std::string>(kChoiceCount - eleven.size(), "-1")),
                  kChoiceCount - 1, {"99"})),
       ""},
      {"unknown entries stay as they were", Lines(with_unknown), 0, 0, false, Lines(with_unknown),
       ""},
      {"unknown entries stay beside a new time", Lines(with_unknown), 3, 1,
       true, Lines(With(with_unknown, 3, {"1"})), ""},
      {"a time for an unknown entry is refused", Lines(with_unknown), 1, 1, false,
       Lines(with_unknown),
       "kiroku.dat の 2 行目は記録として読めないため、その行も時間も書き込みません。"},
      {"lines after the last choice's are kept", Lines(With(Counting(kChoiceCount),
                                                            kChoiceCount, later)),
       kChoiceCount - 1, 5, true,
       Lines(With(With(Counting(kChoiceCount), kChoiceCount, later), kChoiceCount - 1, {"5"})),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kiroku.dat");
    Write(c.before);
    TestWindow window;
    BestTimes best = LoadBestTimes(window);
    std::string problem;
    EXPECT_EQ(OfferBestTime(&best, c.choice, c.time, &problem), c.problem.empty());
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(Read(), c.after);
    // best is compared only after a save. A refused offer still leaves the offered time in best,
    // although the file does not have it.
    if (c.saved) {
      EXPECT_EQ(best[static_cast<std::size_t>(c.choice)], c.time);
      EXPECT_EQ(LoadBestTimes(window), best);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  }
}

// 06777 has the set-user-ID, set-group-ID and execute bits on top of read and write for everyone;
// the replacement must come out as 0666. Likewise 0700 becomes 0600, and 0640 stays.
TEST_F(RecordsTest, SaveKeepsOnlyTheReadAndWriteBitsOfTheFileItReplaces) {
  struct Case {
    mode_t before;
    fs::perms after;
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const Case cases[] = {
      {0640, rw | fs::perms::group_read},
      {06777, rw | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read |
                  fs::perms::others_write},
      {0700, rw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fs::remove("kiroku.dat");
    Write(kFull);
    // The mode is set by chmod because a mode given at creation would be cut down by the umask.
    ASSERT_EQ(chmod("kiroku.dat", c.before), 0);
    TestWindow window;
    // SaveBestTimes compares no times, so even entries that are all -1 replace the good ones and
    // the file is certain to be rewritten.
    ASSERT_TRUE(SaveBestTimes(Entries({}), window));
    EXPECT_EQ(fs::status("kiroku.dat").permissions(), c.after);
  }
}

// No file exists when a time is offered, so the presence of one afterwards tells whether the offer
// was written. An equal time counts as no improvement, and times outside 0 .. 35999999 are passed
// over with a return of true, even when nothing is stored.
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
      // With the file missing, the offer starts from the entries in memory, so the times 1, 2 and
      // 3 of the other choices must be written along with the new one.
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
  // kChoiceCount and -1 lie just outside the valid choices; the offer must return before it uses
  // them as an index.
  EXPECT_TRUE(OfferBestTime(&best, kChoiceCount, 5, &problem));
  EXPECT_TRUE(OfferBestTime(&best, -1, 5, &problem));
  EXPECT_EQ(best, Entries({}));
  EXPECT_FALSE(fs::exists("kiroku.dat"));
}

TEST_F(RecordsTest, AFileThatCannotBeCreatedIsReportedByTheSaveAlone) {
  // The directory the process is in disappears: nothing can be created in it,
  // whoever runs the test.
  fs::remove(dir_);
  TestWindow window;
  // Opening a name in a removed directory fails with ENOENT, which the load cannot tell from a
  // missing file and takes as no records yet.
  EXPECT_EQ(LoadBestTimes(window), Entries({}));  // loading writes nothing: no problem
  EXPECT_TRUE(window.problems.empty());

  BestTimes best = Entries({});
  std::string problem;
  // The read passes as a missing file here too, so the failure first appears when the replacement
  // file is to be created. The new time stays in best all the same, and the problem goes to the
  // caller's string, not to the window.
  EXPECT_FALSE(OfferBestTime(&best, 2, 40, &problem));
  EXPECT_EQ(best, Entries({-1, -1, 40}));
  EXPECT_NE(problem.find("kiroku.dat"), std::string::npos);
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos);
  EXPECT_TRUE(window.problems.empty());
  EXPECT_TRUE(window.boxes.empty());
  // Puts the path back for TearDown; the process itself is still in the removed directory.
  fs::create_directory(dir_);
}

TEST_F(RecordsTest, ARecordsFileThatIsADirectoryIsNeitherReadNorReplaced) {
  fs::create_directory("kiroku.dat");
  TestWindow window;
  EXPECT_EQ(LoadBestTimes(window), Entries({}));
  // ASSERT rather than EXPECT, because the next line indexes the vector and must not run when it
  // is empty.
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("kiroku.dat"), std::string::npos);
  // The save reads the file first and stops there, so it adds its own second report and never gets
  // as far as making a temporary file.
  EXPECT_FALSE(SaveBestTimes(Entries({5}), window));
  ASSERT_EQ(window.problems.size(), 2u);
  EXPECT_NE(window.problems[1].find("kiroku.dat"), std::string::npos);
  EXPECT_TRUE(fs::is_directory("kiroku.dat"));
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});  // no temporary file left
}

// Plays a second writer that changes the file between this run's load and its offers. Writing back
// the entries loaded earlier would lose the 77 of choice 1 and the 20 of choice 4.
TEST_F(RecordsTest, TheSaveRereadsTheFileAndChangesOnlyItsEntry) {
  Write(Lines({"50", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
  TestWindow window;
  BestTimes best = LoadBestTimes(window);
  // Meanwhile the file gets a time for choice 1 and a better one for choice 4.
  Write(Lines({"50", "77", "-1", "-1", "20", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}));
  std::string problem;
  // Choice 3 is -1 in the file as well, so 100 is written, and best takes over the file's 77 and
  // 20.
  EXPECT_TRUE(OfferBestTime(&best, 3, 100, &problem)) << problem;
  // best already holds 20 for choice 4 from the offer before, so 30 is turned down without another
  // look at the file.
  EXPECT_TRUE(OfferBestTime(&best, 4, 30, &problem)) << problem;
  const BestTimes expected = Entries({50, 77, -1, 100, 20});
  EXPECT_EQ(best, expected);
  EXPECT_EQ(Read(), Lines(With(std::vector<std::string>(kChoiceCount, "-1"), 0,
                               {"50", "77", "-1", "100", "20"})));
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  EXPECT_TRUE(window.problems.empty());
}

TEST_F(RecordsTest, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
  // The link's target lies beside the test directory, so it does not appear in Names and TearDown
  // does not remove it; the test deletes it at the end.
  const std::string outside = (dir_.parent_path() / (dir_.filename().string() + "-outside")).string();
  // Valid records, so a load that followed the link would return times instead of -1 and be
  // noticed.
  std::ofstream(outside, std::ios::binary) << kFull;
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
    // Removes a link itself and not its target, so the outside file survives for the check after
    // the loop.
    fs::remove("kiroku.dat");
    c.make();
    TestWindow window;
    BestTimes best = LoadBestTimes(window);  // returns at once, FIFO or not
    EXPECT_EQ(best, Entries({}));
    std::string problem;
    // The text of this failure goes into problem alone. The window therefore ends with two
    // messages, one from the load and one from the save.
    EXPECT_FALSE(OfferBestTime(&best, 1, 9, &problem));
    EXPECT_FALSE(SaveBestTimes(best, window));
    const std::string message = std::string("kiroku.dat は通常のファイルではありません。（") + c.kind + "）";
    EXPECT_EQ(window.problems, std::vector<std::string>(2, message));
    EXPECT_EQ(problem, message);
    // symlink_status looks at the link itself; status would follow the first link to a regular
    // file and fail the check.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("kiroku.dat")));
    EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  }
  // Writing through the dangling link would have created its target.
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(ReadFileOf(outside), kFull);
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
  // As owner of the directory, nobody can create and rename files in it, and the directory's owner
  // bits apply to the child just as they do in a run without superuser rights.
  if (root && chown(dir.c_str(), kNobody, kNobody) != 0) return kNoUnprivilegedUser;
  // The child works on a copy of the memory, so whatever body changes in captured variables is
  // lost to the parent. Changes to files do remain.
  const pid_t pid = fork();
  if (pid < 0) return kNoUnprivilegedUser;
  if (pid == 0) {
    // The user ID goes last: once it is given up, the process may no longer change its groups.
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kNoUnprivilegedUser);
    }
    body();
    // _exit does not flush stdio, so failure messages still buffered would be lost without this.
    // _exit is used so that the child does not return into the test and run TearDown on the
    // directory the parent still needs.
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and counts as a failure.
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
  // The read-only file is refused for its missing write bits although its directory would allow a
  // rename over it. In the last case the file itself is writable, but the temporary file cannot be
  // created beside it.
  const Case cases[] = {
      {"an unreadable file", kFull, fs::perms::none, rwx,
       "kiroku.dat を読めませんでした。（Permission denied）",
       "kiroku.dat を読めませんでした。（Permission denied）"},
      {"a read-only file", kFull, fs::perms::owner_read, rwx, "",
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）"},
      {"a short read-only file", Lines({"1", "2"}), fs::perms::owner_read, rwx, "",
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）"},
      {"a read-only directory", kFull, fs::perms::owner_read | fs::perms::owner_write, rx, "",
       "kiroku.dat を書き込めませんでした。（Permission denied）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir_, rwx);
    fs::remove("kiroku.dat");
    Write(c.before);
    // The file must belong to the user the child becomes, or the owner bits set below would not
    // apply to it.
    if (geteuid() == 0) {
      ASSERT_EQ(chown("kiroku.dat", 65534, 65534), 0);
    }
    // Permissions are set only after the content is written, and the directory's come last, since
    // either could block the steps before.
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
      // Offers the entry best already has. A stored time is not better than itself, and where the
      // load gave -1 the offer is out of range, so either way it returns before reading the file.
      EXPECT_TRUE(OfferBestTime(&best, kLastChoice, best[kLastChoice], &problem));  // nothing to write
      // 4 beats the 5 that the full file holds for choice 5, and elsewhere the entry is -1, so
      // each case really attempts a save. best keeps the 4 although the save fails.
      EXPECT_FALSE(OfferBestTime(&best, 5, 4, &problem));
      EXPECT_EQ(best[5], 4);
      EXPECT_EQ(problem, c.offer_problem);
    });
    fs::permissions(dir_, rwx);
    if (status == kNoUnprivilegedUser) {
      GTEST_SKIP() << "this machine cannot run a process as an unprivileged user";
    }
    EXPECT_EQ(status, 0);
    // Lets the parent read back the file that had no permissions at all when it is not the
    // superuser.
    fs::permissions("kiroku.dat", fs::perms::owner_read);
    EXPECT_EQ(Read(), c.before);
    EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  }
}

TEST_F(RecordsTest, AnotherUsersFileKeepsItsOwnerOrIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's file";
  // The superuser replaces nobody's file with one that is still nobody's.
  Write(kFull);
  ASSERT_EQ(chown("kiroku.dat", 65534, 65534), 0);
  // Set after chown, because a change of owner can clear the set-user-ID and set-group-ID bits.
  // The replacement must drop them and keep 0666.
  ASSERT_EQ(chmod("kiroku.dat", 06666), 0);
  TestWindow window;
  BestTimes best = LoadBestTimes(window);
  std::string problem;
  EXPECT_TRUE(OfferBestTime(&best, 5, 1, &problem)) << problem;
  struct stat st {};
  ASSERT_EQ(stat("kiroku.dat", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(Read(), Lines(With(Counting(kChoiceCount), 5, {"1"})));

  // An unprivileged user may write the superuser's file but cannot give a
  // new one to the superuser: the file stays as it is.
  fs::remove("kiroku.dat");
  Write(kFull);
  // Write permission for everyone gets the child past the permission checks, so the refusal comes
  // from the step that takes over the old owner, after the temporary file was created. Names at
  // the end shows that this file is gone again.
  ASSERT_EQ(chmod("kiroku.dat", 0666), 0);
  const int status = AsUnprivileged(dir_, [] {
    TestWindow window;
    BestTimes best = LoadBestTimes(window);
    std::string problem;
    EXPECT_FALSE(OfferBestTime(&best, 5, 1, &problem));
    EXPECT_EQ(problem, "kiroku.datは別のユーザーのファイルのため置き換えられません。");
  });
  if (status == kNoUnprivilegedUser) GTEST_SKIP() << "cannot run a process as nobody";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(stat("kiroku.dat", &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(Read(), kFull);
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
}

}  // namespace

}  // namespace tesmora
