#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tesmora {

namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh directory of its own; "outside" is a file
// beside it that symbolic links point to and that must never change.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "tesmora-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    top_ = pattern;
    fs::create_directory(top_ / "run");
    fs::current_path(top_ / "run");
    Write("../outside", "precious\n");
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(top_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path old_dir_, top_;
};

// What can stand under a name, made by the test.
struct Occupant {
  const char* what;
  std::function<void()> make;
};
const Occupant kOccupants[] = {
    {"nothing", [] {}},
    {"a regular file", [] { std::ofstream("name") << "old\n"; }},
    {"a directory", [] { fs::create_directory("name"); }},
    {"a link to a file outside", [] { fs::create_symlink("../outside", "name"); }},
    {"a dangling link", [] { fs::create_symlink("../nowhere", "name"); }},
    {"a FIFO", [] { ASSERT_EQ(mkfifo("name", 0666), 0); }},
};

TEST_F(FilesTest, OpenRegularFileOpensOnlyRegularFiles) {
  struct Expected {
    int read_error;   // errno of kReading; -1: opens
    FileKind read_other;
    int append_error;  // the same for kAppendingOrCreating
    FileKind append_other;
  };
  constexpr FileKind kNone = FileKind::kRegular;
  constexpr FileKind kLink = FileKind::kLink;
  constexpr FileKind kFifo = FileKind::kFifo;
  const Expected expected[] = {
      {ENOENT, kNone, -1, kNone},   {-1, kNone, -1, kNone},
      {EISDIR, kNone, EISDIR, kNone}, {0, kLink, 0, kLink},
      {0, kLink, 0, kLink},         {0, kFifo, 0, kFifo},
  };
  for (std::size_t i = 0; i < std::size(kOccupants); ++i) {
    SCOPED_TRACE(kOccupants[i].what);
    for (bool append : {false, true}) {
      fs::remove_all("name");
      kOccupants[i].make();
      // A FIFO would block an open without a writer; the test would hang.
      const OpenedFile opened =
          OpenRegularFile("name", append ? OpenFor::kAppendingOrCreating : OpenFor::kReading);
      const int error = append ? expected[i].append_error : expected[i].read_error;
      const FileKind other = append ? expected[i].append_other : expected[i].read_other;
      if (error == -1) {
        ASSERT_TRUE(opened.ok());
        if (append) {
          EXPECT_EQ(write(opened.fd, "new\n", 4), 4);
        }
        close(opened.fd);
      } else {
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.error, error);
        EXPECT_EQ(opened.other, other);
      }
      EXPECT_EQ(Read("../outside"), "precious\n");
      EXPECT_FALSE(fs::exists("../nowhere"));
    }
  }
  EXPECT_EQ(OpenProblem("pi.log", "%sを開けませんでした。（%s）", OpenRegularFile("name", OpenFor::kReading)),
            "pi.logは通常のファイルではありません。（名前付きパイプ）");
  fs::remove("name");
  fs::create_symlink("../outside", "name");
  EXPECT_EQ(OpenProblem("pi.log", "%sを開けませんでした。（%s）", OpenRegularFile("name", OpenFor::kReading)),
            "pi.logは通常のファイルではありません。（シンボリックリンク）");
  EXPECT_EQ(OpenProblem("pi.log", "%sを開けませんでした。（%s）", OpenRegularFile("none", OpenFor::kReading)),
            "pi.logを開けませんでした。（No such file or directory）");
}

TEST_F(FilesTest, CreateFreshFileRemovesOnlyWhatARunLeaves) {
  struct Expected {
    bool created;
    const char* problem;
  };
  const Expected expected[] = {
      {true, ""},
      {true, ""},
      {false, "nameを作成できませんでした。（Is a directory）"},
      {true, ""},
      {true, ""},
      {false, "nameは通常のファイルではありません。（名前付きパイプ）"},
  };
  for (std::size_t i = 0; i < std::size(kOccupants); ++i) {
    SCOPED_TRACE(kOccupants[i].what);
    fs::remove_all("name");
    kOccupants[i].make();
    std::string problem;
    const int fd = CreateFreshFile("name", SignalSlot::kRaw, &problem);
    EXPECT_EQ(fd >= 0, expected[i].created);
    EXPECT_EQ(problem, expected[i].problem);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "new\n", 4), 4);
      close(fd);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("name")));
      EXPECT_EQ(Read("name"), "new\n");
    }
    EXPECT_EQ(Read("../outside"), "precious\n");
    EXPECT_FALSE(fs::exists("../nowhere"));
  }
  ForgetOnSignal(SignalSlot::kRaw);
}

TEST_F(FilesTest, TemporaryFilesHaveUnguessableFreshNames) {
  const mode_t mask = umask(022);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char name[kTempNameSize];
    const int fd = CreateTemporaryFile("pi.dat", SignalSlot::kDigits, name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string text = name;
    ASSERT_EQ(text.size(), std::string("pi.dat.").size() + 12) << text;
    EXPECT_EQ(text.rfind("pi.dat.", 0), 0u);
    names.insert(text);
    EXPECT_EQ(fs::status(text).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
  umask(mask);
  ForgetOnSignal(SignalSlot::kDigits);
  EXPECT_EQ(names.size(), 20u);
  EXPECT_EQ(Names().size(), 20u);
}

// A names file left by a killed run may hold anything: only a name of the
// form "<prefix>.XXXXXXXXXXXX" of one of the prefixes, standing for a regular
// file or a link, is removed, and a link's target never.
TEST_F(FilesTest, RemoveKeptTemporariesRemovesOnlyTemporariesOfThePrefixes) {
  struct Case {
    const char* name;
    std::function<void(const char*)> make;
    bool removed;
  };
  const auto file = [](const char* name) { Write(name, "left\n"); };
  const Case cases[] = {
      {"pi.dat.AbCdEf012345", file, true},
      {"kiroku.dat.ZZZZZZZZZZZZ", file, true},
      {"pi.dat.LLLLLLLLLLLL", [](const char* name) { fs::create_symlink("../outside", name); }, true},
      {"pi.dat.AAAAAAAAAAA", file, false},     // eleven letters
      {"pi.dat.AAAAAAAAAAAAA", file, false},   // thirteen
      {"pi.dat.AAAAAA-AAAAA", file, false},    // not only letters and digits
      {"pi.dat.AAAAAA.AAAAA", file, false},
      {"pi.datXAAAAAAAAAAAA", file, false},    // no dot after the prefix
      {"pi.log.AAAAAAAAAAAA", file, false},    // another prefix
      {"pi.dat", file, false},
      {"../outside", [](const char*) {}, false},  // there already
      {"pi.dat.DDDDDDDDDDDD", [](const char* name) { fs::create_directory(name); }, false},
      {"pi.dat.FFFFFFFFFFFF", [](const char* name) { ASSERT_EQ(mkfifo(name, 0666), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(c.name);
    std::string line = c.name;
    line.resize(kTempNameSize - 1, ' ');
    Write("names", line + "\n");
    const int fd = open("names", O_RDONLY);
    ASSERT_GE(fd, 0);
    RemoveKeptTemporaries(fd, {"pi.dat", "kiroku.dat"});
    close(fd);
    EXPECT_EQ(!fs::exists(fs::symlink_status(c.name)), c.removed);
    EXPECT_EQ(Read("../outside"), "precious\n");
    if (!c.removed && std::string(c.name) != "../outside") fs::remove_all(c.name);
  }
}

// Runs body in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(FilesTest, ATerminatingSignalRemovesTheMarkedNamesAndEndsTheProcess) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Write("marked", "a\n");
    Write("forgotten", "b\n");
    Write("kept", "c\n");
    const int status = InChild([sig] {
      RemoveOnSignal(SignalSlot::kRaw, "marked");
      RemoveOnSignal(SignalSlot::kDigits, "forgotten");
      ForgetOnSignal(SignalSlot::kDigits);
      InstallSignalCleanup();
      raise(sig);
      _exit(0);  // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(), (std::set<std::string>{"forgotten", "kept"}));
    fs::remove("forgotten");
    fs::remove("kept");
  }
  // An ignored signal stays ignored; after RestoreSignals nothing is removed.
  Write("marked", "a\n");
  const int status = InChild([] {
    signal(SIGINT, SIG_IGN);
    RemoveOnSignal(SignalSlot::kRaw, "marked");
    InstallSignalCleanup();
    raise(SIGINT);
    RestoreSignals();
    signal(SIGTERM, SIG_IGN);
    raise(SIGTERM);
    _exit(7);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(fs::exists("marked"));
}

// Closed standard descriptors are opened on /dev/null before anything else,
// so that the next file opened never takes 0, 1 or 2; SIGXFSZ is ignored.
TEST_F(FilesTest, PrepareProcessFillsClosedStandardDescriptors) {
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE(closed);
    const int status = InChild([closed, null] {
      close(closed);
      if (!PrepareProcess()) _exit(1);
      struct stat st {};
      if (fstat(closed, &st) != 0 || st.st_rdev != null.st_rdev || !S_ISCHR(st.st_mode)) _exit(2);
      const int fd = open("file", O_RDWR | O_CREAT, 0644);
      if (fd <= 2) _exit(3);
      struct sigaction action {};
      sigaction(SIGXFSZ, nullptr, &action);
      if (action.sa_handler != SIG_IGN) _exit(4);
      _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Every byte goes out and comes back, also across pieces larger than a
// pipe takes at once; a descriptor that cannot be written tells errno and
// how much reached the file.
TEST_F(FilesTest, WriteAllWritesEveryByteAndSaysWhatFailed) {
  std::string text(3 << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  const OpenedFile file = OpenRegularFile("big", OpenFor::kReadingAndAppendingOrCreating);
  ASSERT_TRUE(file.ok());
  std::size_t written = 0;
  ASSERT_TRUE(WriteAll(file.fd, text.data(), text.size(), &written));
  EXPECT_EQ(written, text.size());
  EXPECT_EQ(LookAtOpen(file.fd).size, static_cast<std::int64_t>(text.size()));
  // Read back from an offset, then from the start through the position.
  char piece[7];
  ASSERT_EQ(ReadSomeAt(file.fd, piece, sizeof piece, 26 * 1000 + 3), 7);
  EXPECT_EQ(std::string(piece, 7), "defghij");
  ASSERT_TRUE(Rewind(file.fd));
  std::string back;
  std::vector<char> buffer(1 << 16);
  for (std::int64_t got; (got = ReadSome(file.fd, buffer.data(), buffer.size())) > 0;) {
    back.append(buffer.data(), static_cast<std::size_t>(got));
  }
  EXPECT_EQ(back, text);
  ASSERT_TRUE(TruncateFile(file.fd, 5));
  EXPECT_TRUE(CloseFile(file.fd));
  EXPECT_EQ(Read("big"), "abcde");

  const OpenedFile read_only = OpenRegularFile("big", OpenFor::kReading);
  ASSERT_TRUE(read_only.ok());
  written = 1;
  errno = 0;
  EXPECT_FALSE(WriteAll(read_only.fd, "x", 1, &written));
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(written, 0u);
  CloseFile(read_only.fd);
  EXPECT_EQ(Read("big"), "abcde");
}

// A replacement takes the place of the file only when placed, with the old
// file's owner and read and write bits; one that is not placed, or that
// meets something it may not replace, leaves the name as it was and no
// temporary behind.
TEST_F(FilesTest, AReplacementTakesThePlaceOnlyWhenPlaced) {
  const mode_t mask = umask(022);
  struct Case {
    const char* what;
    std::function<void()> make;
    bool place;           // Place is called
    const char* problem;  // of TakeOver; "": none
    const char* after;    // what "name" reads afterwards; nullptr: no regular file
  };
  const Case cases[] = {
      {"nothing there", [] {}, true, "", "new\n"},
      {"an old file", [] { Write("name", "old\n"); }, true, "", "new\n"},
      {"an old file, not placed", [] { Write("name", "old\n"); }, false, "", "old\n"},
      {"a link to a file outside", [] { fs::create_symlink("../outside", "name"); }, true, "",
       "new\n"},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("name", 0666), 0); }, true,
       "nameは通常のファイルではありません。（名前付きパイプ）", nullptr},
      {"a directory", [] { fs::create_directory("name"); }, true,
       "nameを置き換えられませんでした。（Is a directory）", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.make();
    if (fs::is_regular_file(fs::symlink_status("name"))) fs::permissions("name", fs::perms(0640));
    {
      FileReplacement out("name", SignalSlot::kRecords);
      ASSERT_TRUE(out.created());
      EXPECT_EQ(Names().size(), fs::exists(fs::symlink_status("name")) ? 2u : 1u);
      std::string problem;
      const bool taken = out.TakeOver("name", &problem);
      EXPECT_EQ(problem, c.problem);
      EXPECT_EQ(taken, *c.problem == '\0');
      ASSERT_TRUE(WriteAll(out.fd(), "new\n", 4));
      ASSERT_TRUE(SyncFile(out.fd()));
      ASSERT_TRUE(out.Close());
      if (taken && c.place) {
        EXPECT_TRUE(out.Place("name"));
        EXPECT_TRUE(out.renamed());
      }
    }
    EXPECT_EQ(Read("../outside"), "precious\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"name"}));
    const fs::file_status st = fs::symlink_status("name");
    if (c.after == nullptr) {
      EXPECT_FALSE(fs::is_regular_file(st));
      continue;
    }
    ASSERT_TRUE(fs::is_regular_file(st));
    EXPECT_EQ(Read("name"), c.after);
    // An old regular file's bits carry over; a new file has the umask's.
    const bool had_file = std::string(c.what).rfind("an old file", 0) == 0;
    EXPECT_EQ(st.permissions(), had_file ? fs::perms(0640) : fs::perms(0644));
  }
  umask(mask);
}

// A rename that fails removes the temporary and says why.
TEST_F(FilesTest, AReplacementThatCannotBeRenamedLeavesNothing) {
  fs::create_directories("name/inside");
  FileReplacement out("name", SignalSlot::kRecords);
  ASSERT_TRUE(out.created());
  ASSERT_TRUE(out.Close());
  errno = 0;
  EXPECT_FALSE(out.Place("name"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(out.renamed());
  EXPECT_EQ(Names(), (std::set<std::string>{"name"}));
}

TEST_F(FilesTest, AReplacementKeptWhenNotPlacedStaysUnderItsOwnName) {
  fs::create_directories("name/inside");
  FileReplacement out("name", SignalSlot::kRecords);
  ASSERT_TRUE(out.created());
  ASSERT_TRUE(WriteAll(out.fd(), "new", 3));
  ASSERT_TRUE(out.Close());
  out.KeepWhenNotPlaced();
  EXPECT_FALSE(out.Place("name"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(out.kept());
  EXPECT_EQ(Names(), (std::set<std::string>{"name", out.name()}));
  std::ifstream kept(out.name());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "new");
  // No longer the run's to remove: a signal now leaves it.
  RemoveMarkedTemporaries();
  EXPECT_TRUE(fs::exists(out.name()));
}

}  // namespace

}  // namespace tesmora
