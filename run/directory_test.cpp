#include "run/directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

class DirectoryLockTest : public InTempDirTest {};

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

TEST_F(DirectoryLockTest, ASecondRunIsRefusedUntilTheFirstEnds) {
  std::string problem;
  {
    DirectoryLock first;
    ASSERT_TRUE(first.Acquire(&problem)) << problem;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kLockFile)));
    // flock locks belong to the open file, so a second lock in this process
    // meets the first just as another process would.
    DirectoryLock second;
    EXPECT_FALSE(second.Acquire(&problem));
    EXPECT_FALSE(second.held());
    EXPECT_EQ(problem, "ディレクトリ「" + fs::current_path().string() + "」では別の計算が実行中です。");
  }
  EXPECT_TRUE(DirectoryEmpty());
  DirectoryLock again;
  EXPECT_TRUE(again.Acquire(&problem)) << problem;
}

// A directory whose name is longer than 4096 bytes is named in full.
TEST_F(DirectoryLockTest, ALongDirectoryNameIsNamedInFull) {
  const std::string part(250, 'd');
  std::string expected = fs::current_path().string();
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
    expected += "/" + part;
  }
  ASSERT_GT(expected.size(), 4096u);
  std::string problem;
  {
    DirectoryLock first;
    ASSERT_TRUE(first.Acquire(&problem)) << problem;
    DirectoryLock second;
    EXPECT_FALSE(second.Acquire(&problem));
  }
  EXPECT_EQ(problem, "ディレクトリ「" + expected + "」では別の計算が実行中です。");
  // Back out one level at a time: the whole name is too long for the system.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(part.c_str()), 0);
  }
}

TEST_F(DirectoryLockTest, ALockFileLeftByAKilledRunIsTakenOver) {
  std::ofstream(kLockFile) << "left behind\n";
  struct stat before {};
  ASSERT_EQ(lstat(kLockFile, &before), 0);
  std::string problem;
  DirectoryLock lock;
  ASSERT_TRUE(lock.Acquire(&problem)) << problem;
  struct stat after {};
  ASSERT_EQ(lstat(kLockFile, &after), 0);
  EXPECT_EQ(after.st_size, 0);  // created afresh, which proves the directory writable
}

// A run killed while its temporaries exist: the next run removes exactly
// those, and a user's backups whose names look the same stay.
TEST_F(DirectoryLockTest, TheNextRunRemovesOnlyTheKilledRunsTemporaries) {
  for (const char* backup : {"pi.dat.202612180143", "kiroku.dat.202612180143", "pi.dat.Backup000001"}) {
    std::ofstream(backup) << "backup\n";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string problem;
    DirectoryLock lock("kiroku.dat");
    if (!lock.Acquire(&problem)) _exit(1);
    char digits[kTempNameSize], records[kTempNameSize], probe[kTempNameSize];
    if (CreateTemporaryFile("pi.dat", SignalSlot::kDigits, digits) < 0 ||
        CreateTemporaryFile("kiroku.dat", SignalSlot::kRecords, records) < 0) {
      _exit(1);
    }
    // A slot whose temporary is gone is blanked, and a name never kept
    // (made without the lock's record) is no one's to remove.
    const int fd = CreateTemporaryFile("pi.dat", SignalSlot::kRaw, probe);
    if (fd < 0) _exit(1);
    close(fd);
    unlink(probe);
    ForgetOnSignal(SignalSlot::kRaw);
    std::ofstream("names") << digits << "\n" << records << "\n";
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  std::ifstream names("names");
  std::string digits, records;
  names >> digits >> records;
  ASSERT_TRUE(fs::exists(digits) && fs::exists(records)) << digits << " " << records;
  fs::remove("names");
  std::string problem;
  {
    // The records file's name comes from the command that keeps them.
    DirectoryLock lock("kiroku.dat");
    ASSERT_TRUE(lock.Acquire(&problem)) << problem;
    EXPECT_FALSE(fs::exists(digits));
    EXPECT_FALSE(fs::exists(records));
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kiroku.dat.202612180143", "pi.dat.202612180143",
                                            "pi.dat.Backup000001"}));
}

// Names in a lock file that no run of this program makes are never removed,
// whatever the file says.
TEST_F(DirectoryLockTest, ALockFileNamesOnlyTemporariesOfTheRun) {
  std::ofstream("../outside") << "precious\n";
  for (const char* name : {"notes.txt", "pi.dat.AAAAAAAAAAA", "pi.log.AAAAAAAAAAAA"}) {
    std::ofstream(name) << "mine\n";
  }
  {
    std::ofstream lock(kLockFile);
    for (const char* name : {"../outside", "notes.txt", "pi.dat.AAAAAAAAAAA", "pi.log.AAAAAAAAAAAA"}) {
      lock << std::string(name) + std::string(63 - std::strlen(name), ' ') << "\n";
    }
  }
  std::string problem;
  {
    DirectoryLock lock;
    ASSERT_TRUE(lock.Acquire(&problem)) << problem;
  }
  EXPECT_TRUE(fs::exists("../outside"));
  for (const char* name : {"notes.txt", "pi.dat.AAAAAAAAAAA", "pi.log.AAAAAAAAAAAA"}) {
    EXPECT_TRUE(fs::exists(name)) << name;
  }
  fs::remove("../outside");
}

TEST_F(DirectoryLockTest, WhatCannotBeALockIsReportedAndLeftAlone) {
  std::ofstream("../outside-lock") << "precious\n";
  struct Case {
    const char* what;
    void (*make)();
    std::string problem;
  };
  const Case cases[] = {
      {"symbolic link", [] { fs::create_symlink("../outside-lock", kLockFile); },
       std::string(kLockFile) + "は通常のファイルではありません。（シンボリックリンク）"},
      {"FIFO", [] { ASSERT_EQ(mkfifo(kLockFile, 0666), 0); },
       std::string(kLockFile) + "は通常のファイルではありません。（名前付きパイプ）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kLockFile);
    c.make();
    std::string problem;
    DirectoryLock lock;
    EXPECT_FALSE(lock.Acquire(&problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_TRUE(fs::exists(fs::symlink_status(kLockFile)));
  }
  EXPECT_EQ(ReadFileBytes("../outside-lock"), "precious\n");
  fs::remove("../outside-lock");
}

TEST_F(DirectoryLockTest, ADirectoryWithoutRoomIsFoundAtOnce) {
  // No descriptors left for the output's files.
  const int lowest_free = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;  // the lock file alone fits
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::string problem;
  bool acquired;
  {
    DirectoryLock lock;
    acquired = lock.Acquire(&problem);
  }
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_FALSE(acquired);
  const std::string here = fs::current_path().string();
  EXPECT_EQ(problem, "ディレクトリ「" + here + "」にファイルを作成できません。（Too many open files）");
  EXPECT_TRUE(DirectoryEmpty());

  // A directory that is gone: nothing can be created in it, whoever runs the
  // test (permission bits do not stop the superuser).
  fs::remove(dir_);
  DirectoryLock lock;
  EXPECT_FALSE(lock.Acquire(&problem));
  EXPECT_NE(problem.find("にファイルを作成できません。（No such file or directory）"),
            std::string::npos)
      << problem;
  fs::create_directory(dir_);
}

TEST_F(DirectoryLockTest, ASignalDuringTheRunRemovesTheLockFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string problem;
    DirectoryLock lock;
    if (!lock.Acquire(&problem)) _exit(1);
    raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(DirectoryEmpty());
}

TEST_F(DirectoryLockTest, NamesThatCannotBeWrittenAreFoundBeforeTheRun) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* problem;  // "": fine
  };
  const Case cases[] = {
      {"nothing there", [] {}, ""},
      {"files of an earlier run",
       [] {
         WriteBytes("pai.dat", "3.1e0\r\n");
         WriteBytes("pi.dat", "3.\r\n");
         WriteBytes("pi.log", "line\r\n");
       },
       ""},
      {"links the run replaces",
       [] {
         fs::create_symlink("elsewhere", "pai.dat");
         fs::create_symlink("elsewhere", "pi.dat");
       },
       ""},
      {"raw file is a directory", [] { fs::create_directory("pai.dat"); },
       "pai.datを作成できませんでした。（Is a directory）"},
      {"raw file is a FIFO", [] { mkfifo("pai.dat", 0666); },
       "pai.datは通常のファイルではありません。（名前付きパイプ）"},
      {"digit file is a directory", [] { fs::create_directory("pi.dat"); },
       "pi.datを置き換えられませんでした。（Is a directory）"},
      {"log is a directory", [] { fs::create_directory("pi.log"); },
       "pi.logを開けませんでした。（Is a directory）"},
      {"log is a link", [] { fs::create_symlink("elsewhere", "pi.log"); },
       "pi.logは通常のファイルではありません。（シンボリックリンク）"},
      {"log is a FIFO", [] { mkfifo("pi.log", 0666); },
       "pi.logは通常のファイルではありません。（名前付きパイプ）"},
      {"log has a second name", [] {
         WriteBytes("other name", "line\r\n");
         fs::create_hard_link("other name", "pi.log");
       },
       "pi.logには別の名前（ハードリンク）もあるため、書き込みません。"},
      // The same kinds are refused under every name the run replaces.
      {"digit file is a FIFO", [] { mkfifo("pi.dat", 0666); },
       "pi.datは通常のファイルではありません。（名前付きパイプ）"},
      {"rejected digit file is a FIFO", [] { mkfifo("pi_ng.dat", 0666); },
       "pi_ng.datは通常のファイルではありません。（名前付きパイプ）"},
      {"rejected digit file is a directory", [] { fs::create_directory("pi_ng.dat"); },
       "pi_ng.datを置き換えられませんでした。（Is a directory）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.make();
    std::string problem;
    EXPECT_EQ(PrepareResultFiles({}, &problem), *c.problem == '\0');
    EXPECT_EQ(problem, c.problem);
    if (*c.problem == '\0') {
      EXPECT_FALSE(fs::exists(fs::symlink_status("pai.dat")));  // a leftover is removed
    }
  }
}

// The records are the command's: their check runs last, after the run's own
// names, and its refusal is the run's.
TEST_F(DirectoryLockTest, TheRecordsCheckOfTheCommandComesLast) {
  struct Case {
    const char* what;
    bool records_fine;
    std::function<void()> make;
    const char* problem;
  };
  const Case cases[] = {
      {"records refuse", false, [] {}, "records refused"},
      {"records fine", true, [] {}, ""},
      {"digit file refused first", false, [] { mkfifo("pi.dat", 0666); },
       "pi.datは通常のファイルではありません。（名前付きパイプ）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteBytes("pai.dat", "3.1e0\r\n");
    c.make();
    int asked = 0;
    const RecordsFile records{"kiroku.dat", [&](std::string* problem) {
                                ++asked;
                                if (c.records_fine) return true;
                                *problem = "records refused";
                                return false;
                              }};
    std::string problem;
    EXPECT_EQ(PrepareResultFiles(records, &problem), *c.problem == '\0');
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(asked, std::string(c.what) == "digit file refused first" ? 0 : 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status("pai.dat")));  // the leftover went first
  }
}

// Lock calls that stand in for TryLockFile: each fails the way a system
// can, once, and then locks.
int failures_left = 0;
int failure_errno = 0;
int FailingLock(int fd) {
  if (failures_left > 0) {
    --failures_left;
    errno = failure_errno;
    return -1;
  }
  return TryLockFile(fd);
}

// A lock that fails is reported and leaves no lock file and no handler;
// an interrupted one is tried again.
TEST_F(DirectoryLockTest, ALockThatFailsLeavesNoLockFile) {
  const std::string cannot = "ディレクトリ「" + fs::current_path().string() + "」にファイルを作成できません。";
  struct Case {
    int error;
    int failures;
    bool acquired;
    std::string problem;
  };
  const Case cases[] = {
      {ENOLCK, 1, false, cannot + "（No locks available）"},
      {EIO, 1, false, cannot + "（Input/output error）"},
      {EWOULDBLOCK, 1, false, "ディレクトリ「" + fs::current_path().string() + "」では別の計算が実行中です。"},
      {EINTR, 3, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    failures_left = c.failures;
    failure_errno = c.error;
    std::string problem;
    {
      DirectoryLock lock(nullptr, FailingLock);
      EXPECT_EQ(lock.Acquire(&problem), c.acquired);
      EXPECT_EQ(lock.held(), c.acquired);
      EXPECT_EQ(failures_left, 0);
      EXPECT_EQ(fs::exists(fs::symlink_status(kLockFile)), c.acquired);
      if (!c.acquired) {
        EXPECT_EQ(problem, c.problem);
        struct sigaction now {};
        ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);  // the cleanup handler is gone again
      }
    }
    EXPECT_TRUE(DirectoryEmpty());
  }
}

// A signal that comes as soon as the lock file exists, before it is locked,
// still removes it.
int SignalledLock(int) {
  raise(SIGTERM);
  return -1;
}

TEST_F(DirectoryLockTest, ASignalRightAfterTheLockFileIsMadeRemovesIt) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string problem;
    DirectoryLock lock(nullptr, SignalledLock);
    lock.Acquire(&problem);
    _exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(DirectoryEmpty());
}

}  // namespace

}  // namespace tesmora
