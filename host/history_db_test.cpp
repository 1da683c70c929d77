/*
 * Exercises HistoryDatabase on real files in a temporary directory that each fixture test gets for
 * itself, and HistoryPath on a changed environment. The usual path is Open, then Add, then List
 * into a vector whose rows are compared with what went in. Where several processes or a resource
 * limit are needed, a test forks: the child reports only through its exit status, which the parent
 * collects with waitpid before it looks at the database. The failure tests require that Open, Add
 * or List returns false and that the problem text names the database file.
 */
#include "host/history_db.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tesmora {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison with the expected non-empty
// bytes fails instead of throwing.
std::string ReadBytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the start, the digits and the time vary, and the tests tell rows apart by these; a test
// that needs other values changes the returned copy.
HistoryRow Row(std::int64_t start, std::int64_t digits, std::int64_t ms) {
  HistoryRow row;
  row.start = start;
  row.command = "compute";
  row.choice = 0;
  row.digits = digits;
  row.time_ms = ms;
  row.threads = 2;
  row.level = "avx2";
  row.cpu = "Test CPU";
  row.cores = 4;
  // 8 GiB, 8589934592 bytes, is past 32 bits, so the operand is widened before the shift; a plain
  // int would overflow.
  row.memory_bytes = std::uint64_t{8} << 30;
  row.roundoff = "passed";
  row.known_digits = "passed";
  row.version = "0.1.0";
  row.directory = "/somewhere";
  return row;
}

class HistoryDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tesmora_history_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Neither "data" nor "tesmora" exists yet, so a first Open with create has to make both
    // directories.
    path_ = (dir_ / "data" / "tesmora" / "history.sqlite").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string path_;
};

TEST_F(HistoryDbTest, RowsComeBackNewestFirstWithEveryField) {
  std::string problem, notice;
  HistoryDatabase db;
  ASSERT_TRUE(db.Open(path_, true, &problem, &notice)) << problem;  // directories made
  EXPECT_TRUE(notice.empty());
  // The newest row also carries the awkward values: quotes and a semicolon, which would upset SQL
  // built by pasting text, and a size that needs more than 32 bits.
  HistoryRow odd = Row(300, 16384, 1469);
  odd.command = "stress";
  odd.cpu = "CPU \"quoted\" 'and' ;";
  odd.known_digits = "failed";
  odd.memory_bytes = std::uint64_t{1} << 40;
  // Added oldest first, so List must give the reverse of the insertion order: 300, 200, 100.
  for (const HistoryRow& row : {Row(100, 16384, 874), Row(200, 1048576, 12345), odd}) {
    ASSERT_TRUE(db.Add(row, &problem, &notice)) << problem;
  }
  std::vector<HistoryRow> rows;
  ASSERT_TRUE(db.List(0, &rows, &problem)) << problem;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].start, 300);
  EXPECT_EQ(rows[1].start, 200);
  EXPECT_EQ(rows[2].start, 100);
  const HistoryRow& got = rows[0];
  EXPECT_EQ(got.command, "stress");
  EXPECT_EQ(got.choice, 0);
  EXPECT_EQ(got.digits, 16384);
  EXPECT_EQ(got.time_ms, 1469);
  EXPECT_EQ(got.threads, 2);
  EXPECT_EQ(got.level, "avx2");
  EXPECT_EQ(got.cpu, odd.cpu);
  EXPECT_EQ(got.cores, 4);
  EXPECT_EQ(got.memory_bytes, std::uint64_t{1} << 40);
  EXPECT_EQ(got.roundoff, "passed");
  EXPECT_EQ(got.known_digits, "failed");
  EXPECT_EQ(got.version, "0.1.0");
  EXPECT_EQ(got.directory, "/somewhere");

  // The filter leaves the runs started at 300 and 100. The vector still holds three rows from the
  // call before, so a size of 2 also shows that List replaces its contents and does not append.
  ASSERT_TRUE(db.List(16384, &rows, &problem));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time_ms, 1469);
  EXPECT_EQ(rows[1].time_ms, 874);

  // A second connection, as a later process opens it, sees them too.
  HistoryDatabase again;
  // With create false a missing database would be an error, so this succeeds only on the file the
  // first connection made, which is still open here.
  ASSERT_TRUE(again.Open(path_, false, &problem, &notice)) << problem;
  ASSERT_TRUE(again.List(1048576, &rows, &problem));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].time_ms, 12345);
}

// Processes that write at once wait for each other's locks: every row lands.
TEST_F(HistoryDbTest, ProcessesWritingAtOnceAllLand) {
  constexpr int kProcesses = 4;
  constexpr int kRows = 40;
  std::vector<pid_t> children;
  // The parent has no connection of its own while it forks, since an SQLite connection must not be
  // carried into a child; it opens one only after every child has ended.
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HistoryDatabase db;
      std::string problem, notice;
      // _exit ends the child without running the test framework's exit handlers a second time; the
      // codes 2 and 3 tell a failed Open from a failed Add.
      if (!db.Open(path_, true, &problem, &notice)) _exit(2);
      for (int i = 0; i < kRows; ++i) {
        // The time field carries the process number: row 5 of process 2 has start 2005 and time 2,
        // which lets the parent count rows per writer.
        if (!db.Add(Row(1000 * p + i, 16384, p), &problem, &notice)) _exit(3);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  HistoryDatabase db;
  std::string problem, notice;
  ASSERT_TRUE(db.Open(path_, false, &problem, &notice)) << problem;
  std::vector<HistoryRow> rows;
  ASSERT_TRUE(db.List(0, &rows, &problem));
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kProcesses * kRows));
  std::vector<int> per_process(kProcesses, 0);
  // at() throws for a time outside 0 to 3, so a garbled row cannot be counted outside the vector.
  for (const HistoryRow& row : rows) ++per_process.at(static_cast<std::size_t>(row.time_ms));
  for (int count : per_process) EXPECT_EQ(count, kRows);
}

// A file that is no database, or a damaged one, is kept under another name
// and a fresh database takes its place; nothing is deleted.
TEST_F(HistoryDbTest, DamagedDatabaseIsSetAsideNeverDeleted) {
  std::string garbage = "this is no database\n";
  garbage.resize(8192, 'x');
  // The literal has 15 characters, and the length 16 takes in its terminating zero too, which
  // completes the signature SQLite looks for. The 0xff bytes after it make the rest of the header
  // invalid, so this case gets past a check of the signature alone.
  std::string header_only = std::string("SQLite format 3", 16);
  header_only.resize(4096, '\xff');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"a text file", garbage}, {"a damaged header", header_only}};
  // Counts the files set aside so far, because the number in the name goes on rising while earlier
  // ones stay: the first case expects ".damaged-1", the second ".damaged-2".
  int set_aside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(fs::path(path_).parent_path());
    // The file alone, without the log the last case's history left beside it
    // (whose pages SQLite would read in place of the file's).
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    // Overwrites the fresh database of the round before. The temporary stream is closed at the end
    // of the statement, so the bytes are on file before Open reads them.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.bytes;
    HistoryDatabase db;
    std::string problem, notice;
    ASSERT_TRUE(db.Open(path_, true, &problem, &notice)) << problem;
    ++set_aside;
    const std::string aside = path_ + ".damaged-" + std::to_string(set_aside);
    EXPECT_NE(notice.find(aside), std::string::npos) << notice;
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    ASSERT_TRUE(db.Add(Row(1, 16384, 5), &problem, &notice)) << problem;
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.List(0, &rows, &problem));
    // One row, although the round before added one as well: the database is a new one and not the
    // earlier one recovered.
    EXPECT_EQ(rows.size(), 1u);
  }
  EXPECT_TRUE(fs::exists(path_ + ".damaged-1"));
}

// Two obstacles: a regular file where a parent directory should be, and a directory where the
// database file should be. Neither is a damaged database, so Open must fail and not set anything
// aside.
TEST_F(HistoryDbTest, PlacesThatCannotHoldItAreReported) {
  std::ofstream(dir_ / "file") << "a file, not a directory\n";
  const std::string under_file = (dir_ / "file" / "tesmora" / "history.sqlite").string();
  fs::create_directories(dir_ / "dir" / "history.sqlite");
  const std::string a_directory = (dir_ / "dir" / "history.sqlite").string();
  for (const std::string& path : {under_file, a_directory}) {
    SCOPED_TRACE(path);
    HistoryDatabase db;
    std::string problem, notice;
    EXPECT_FALSE(db.Open(path, true, &problem, &notice));
    EXPECT_NE(problem.find("history.sqlite"), std::string::npos) << problem;
    std::vector<HistoryRow> rows;
    // List after a failed Open must return false too, not report an empty history.
    EXPECT_FALSE(db.List(0, &rows, &problem));
  }
  EXPECT_EQ(ReadBytes(dir_ / "file"), "a file, not a directory\n");
}

// A write beyond the file-size limit fails as on a full disk: reported, and
// the rows already there stay.
TEST_F(HistoryDbTest, AFullDiskIsReported) {
  std::string problem, notice;
  HistoryDatabase db;
  ASSERT_TRUE(db.Open(path_, true, &problem, &notice)) << problem;
  ASSERT_TRUE(db.Add(Row(1, 16384, 5), &problem, &notice)) << problem;
  std::string padding(2000, 'p');
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // In a child, so the limit and the failed connection go with it.
    signal(SIGXFSZ, SIG_IGN);
    rlimit tight{};
    // Reading the current limits first keeps the hard limit as it is; only the soft one is lowered
    // below.
    getrlimit(RLIMIT_FSIZE, &tight);
    const std::uintmax_t wal = fs::exists(path_ + "-wal") ? fs::file_size(path_ + "-wal") : 0;
    // The limit holds for each file separately, so the database or its log may grow to the sum of
    // both present sizes and no further.
    tight.rlim_cur = static_cast<rlim_t>(fs::file_size(path_) + wal);
    if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(4);
    HistoryDatabase child;
    if (!child.Open(path_, true, &problem, &notice)) _exit(2);
    HistoryRow big = Row(2, 16384, 6);
    bool failed = false;
    // A hundred rows of over 2000 bytes come to some 200 KB, far more than the small files leave
    // room for; the loop stops at the first refusal.
    for (int i = 0; i < 100 && !failed; ++i) {
      big.directory = padding + std::to_string(i);
      failed = !child.Add(big, &problem, &notice);
    }
    _exit(failed && problem.find("history.sqlite") != std::string::npos ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<HistoryRow> rows;
  ASSERT_TRUE(db.List(0, &rows, &problem)) << problem;
  // Some of the child's rows may have landed before the limit was hit, so only a minimum is known.
  // The parent's row has the lowest start, 1 against 2, and so comes last.
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows.back().time_ms, 5);
}

// A read-only place: a read-only file system where the test may mount one,
// else a directory without write permission for a user who is not root.
TEST_F(HistoryDbTest, AReadOnlyPlaceIsReported) {
  const fs::path home = dir_ / "ro";
  fs::create_directories(home);
  bool mounted = false;
  if (geteuid() == 0) {
    // Root passes over permission bits, so only a read-only mount can refuse it; without the
    // privilege to mount, the test is skipped.
    mounted = mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a read-only file system (" << std::strerror(errno) << ")";
  } else {
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
  }
  HistoryDatabase db;
  std::string problem, notice;
  // EXPECT and not ASSERT, so that a failure still reaches the unmounting or the restored
  // permissions below.
  EXPECT_FALSE(db.Open((home / "tesmora" / "history.sqlite").string(), true, &problem, &notice));
  EXPECT_NE(problem.find("history.sqlite"), std::string::npos) << problem;
  if (mounted) {
    // The mount has to go before TearDown, which could not remove a directory that is still a
    // mount point.
    umount2(home.c_str(), MNT_DETACH);
  } else {
    fs::permissions(home, fs::perms::owner_all);
  }
}

TEST(HistoryPathTest, DataHomeThenHome) {
  const char* const old_data = std::getenv("XDG_DATA_HOME");
  const char* const old_home = std::getenv("HOME");
  // Copied because setenv and unsetenv may invalidate what getenv returned; the old pointers serve
  // afterwards only to tell unset from set.
  const std::string kept_data = old_data != nullptr ? old_data : "";
  const std::string kept_home = old_home != nullptr ? old_home : "";
  struct Case {
    const char* data;  // nullptr: unset
    const char* home;
    const char* path;
  };
  // A relative or empty XDG_DATA_HOME counts as none and falls back to HOME; with both unset the
  // path is empty.
  const Case cases[] = {
      {"/d", "/h", "/d/tesmora/history.sqlite"},
      {nullptr, "/h", "/h/.local/share/tesmora/history.sqlite"},
      {"relative", "/h", "/h/.local/share/tesmora/history.sqlite"},
      {"", "/h", "/h/.local/share/tesmora/history.sqlite"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    if (c.data != nullptr) setenv("XDG_DATA_HOME", c.data, 1); else unsetenv("XDG_DATA_HOME");
    if (c.home != nullptr) setenv("HOME", c.home, 1); else unsetenv("HOME");
    EXPECT_EQ(HistoryPath(), c.path) << (c.data ? c.data : "(unset)");
  }
  // A variable that was unset is unset again, not left as an empty string, so later tests in the
  // process see the environment as it was.
  if (old_data != nullptr) setenv("XDG_DATA_HOME", kept_data.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (old_home != nullptr) setenv("HOME", kept_home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace

}  // namespace tesmora
