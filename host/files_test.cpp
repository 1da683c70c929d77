#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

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

}  // namespace

}  // namespace tesmora
