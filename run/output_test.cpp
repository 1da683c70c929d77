#include "run/output.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bignum/text.h"
#include "fftmul/samples.h"
#include "host/platform.h"
#include "host/test_window.h"
#include "run/digest.h"
#include "run/directory.h"
#include "run/log_line.h"
#include "run/output_internal.h"
#include "run/pi_oracle.h"
#include "run/plan.h"
#include "run/test_support.h"

namespace tesmora {

namespace fs = std::filesystem;

namespace {

// Code page 932 bytes of the log line's words.
const std::string kKetaWo = "\x8c\x85\x82\xf0";  // 桁を
const std::string kJikan = "\x8e\x9e\x8a\xd4";   // 時間
const std::string kFun = "\x95\xaa";             // 分
const std::string kByo = "\x95\x62";             // 秒
const std::string kDeKeisan =                    // で計算しました。日時 (and a space)
    "\x82\xc5\x8c\x76\x8e\x5a\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\x93\xfa\x8e\x9e\x20";
const char kDate[] = "Thu Mar 02 12:00:00 2000\n";
constexpr std::int64_t kStart = 951998400;
constexpr std::int64_t kStartMs = 123456789;

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

class OutputTest : public InTempDirTest {
 protected:
  // A run state of the choice with pi in T, except for the three last printed
  // words, which are spoiled so that only the patch can set them right.
  RunState PiState(int choice) {
    RunState s;
    s.choice = choice;
    s.b = choice + 12;
    s.L = 1 << s.b;
    s.n = s.L + 2;
    s.digits = 4 * static_cast<std::int64_t>(s.L);
    s.start_time = kStart;
    s.start_ms = kStartMs;
    s.numbers[0] = ObtainAlignedWords(s.L + 4);
    s.numbers[1] = ObtainAlignedWords(s.L + 4);
    s.T = s.numbers[0].get();
    s.A = s.numbers[1].get();
    s.SampleA = ObtainAligned(SampleBufferItch(s.L), 1);
    const std::string pi = PiDigits(4 * s.L + 8);
    BigFromText(s.n, 4, ("3." + pi.substr(1)).c_str(), s.T);
    s.T[s.n - 2] = s.T[s.n - 1] = s.T[s.n] = 0;
    decimals_ = pi.substr(1, 4 * s.L);
    return s;
  }

  // A run of elapsed_ms on the monotonic clock, whose wall clock has crossed
  // one second boundary more (and then a minute at every further reading),
  // as a run that starts late in a second does.
  Platform ClockMs(std::int64_t elapsed_ms) {
    Platform p;
    p.now = [elapsed_ms, calls = 0]() mutable {
      return kStart + elapsed_ms / 1000 + 1 + 60 * calls++;
    };
    p.date_text = [](std::int64_t) { return std::string(kDate); };
    p.memory_status = [](MemoryStatus*) { return false; };
    p.monotonic_ms = [elapsed_ms] { return kStartMs + elapsed_ms; };
    return p;
  }
  Platform Clock(std::int64_t elapsed) { return ClockMs(1000 * elapsed + 250); }

  // Records, as the command above keeps them, that take every offer into
  // offers_, or refuse each with refusal as the warning when it is set.
  OfferTime Records() {
    return [this](int choice, std::int32_t seconds, std::string* problem) {
      offers_.emplace_back(choice, seconds);
      if (refusal_.empty()) return true;
      *problem = refusal_;
      return false;
    };
  }

  std::string decimals_;
  std::vector<std::pair<int, std::int32_t>> offers_;
  std::string refusal_;
};

TEST_F(OutputTest, DigitFileOfChoiceZero) {
  RunState s = PiState(0);
  TestWindow window;
  ASSERT_TRUE(WriteResult(window, Clock(5), &s, Records()));

  const std::string file = ReadFileBytes("pi.dat");
  EXPECT_EQ(file, ExpectedDigitFile(decimals_));
  EXPECT_EQ(file.size(), 18225u);
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(file.substr(at, end - at));
  }
  EXPECT_EQ(at, file.size());
  ASSERT_EQ(lines.size(), 182u);
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);  // no bare line feed
  EXPECT_EQ(lines[0], "3.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].substr(0, 22), "1415926535 8979323846 ");
  // Decimals 991 .. 1000 close the first block; 1001 starts the next line.
  EXPECT_EQ(lines[11].substr(99), decimals_.substr(990, 10));
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13].substr(0, 10), decimals_.substr(1000, 10));
  EXPECT_EQ(lines[181].size(), 92u);
  EXPECT_EQ(lines[181].substr(77), decimals_.substr(16370, 10) + " 8758");
  EXPECT_EQ(decimals_.substr(16372), "665935838758");

  EXPECT_FALSE(fs::exists("pai.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
  EXPECT_EQ(offers_, (std::vector<std::pair<int, std::int32_t>>{{0, 5}}));
  EXPECT_FALSE(s.T || s.A || s.SampleA);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
  EXPECT_EQ(window.boxes[0].second, BoxKind::kPlain);
}

// Every whole second (completion line, log, records) is the verdict's
// milliseconds cut down, whatever the wall clock did meanwhile.
TEST_F(OutputTest, LogLineRecordsAndCompletionLine) {
  struct Case {
    std::int64_t ms;  // the run's time on the monotonic clock
    std::int32_t e;   // its whole seconds
    std::string time;  // the log's time fields in code page 932
    const char* shown;
    const char* shown_ms;
  };
  const Case cases[] = {
      {134, 0, " 0" + kJikan + " 00" + kFun + " 00" + kByo, "   0時間 00分 00秒",
       "   0時間 00分 00.134秒"},
      {874, 0, " 0" + kJikan + " 00" + kFun + " 00" + kByo, "   0時間 00分 00秒",
       "   0時間 00分 00.874秒"},
      {1469, 1, " 0" + kJikan + " 00" + kFun + " 01" + kByo, "   0時間 00分 01秒",
       "   0時間 00分 01.469秒"},
      {5250, 5, " 0" + kJikan + " 00" + kFun + " 05" + kByo, "   0時間 00分 05秒",
       "   0時間 00分 05.250秒"},
      {547999, 547, " 0" + kJikan + " 09" + kFun + " 07" + kByo, "   0時間 09分 07秒",
       "   0時間 09分 07.999秒"},
      {610250, 610, " 0" + kJikan + " 10" + kFun + " 10" + kByo, "   0時間 10分 10秒",
       "   0時間 10分 10.250秒"},
      {10800250, 10800, " 3" + kJikan + " 00" + kFun + " 00" + kByo, "   3時間 00分 00秒",
       "   3時間 00分 00.250秒"},
      {43200250, 43200, "12" + kJikan + " 00" + kFun + " 00" + kByo, "  12時間 00分 00秒",
       "  12時間 00分 00.250秒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    WriteFile("pi.log", "earlier line\r\n");
    offers_.clear();
    RunState s = PiState(0);
    TestWindow window;
    ASSERT_TRUE(WriteResult(window, ClockMs(c.ms), &s, Records()));
    EXPECT_EQ(ReadFileBytes("pi.log"), "earlier line\r\n   16384" + kKetaWo + c.time + kDeKeisan +
                                      "Thu Mar 02 12:00:00 2000\r\n");
    ASSERT_EQ(window.lines.size(), 2u);
    EXPECT_EQ(window.lines[0], std::string(c.shown) + "  計算結果をpi.datに出力しました。");
    EXPECT_EQ(window.lines[1], std::string(c.shown_ms) + "  計算結果は既知の値と一致しました。");
    EXPECT_EQ(offers_, (std::vector<std::pair<int, std::int32_t>>{{0, c.e}}));
    EXPECT_EQ(s.elapsed_ms, c.ms);
  }
}

TEST_F(OutputTest, TwoRunsAppendTwoLines) {
  for (int run = 0; run < 2; ++run) {
    RunState s = PiState(1);
    TestWindow window;
    ASSERT_TRUE(WriteResult(window, Clock(3725), &s, Records()));
  }
  const std::string line = "   32768" + kKetaWo + " 1" + kJikan + " 02" + kFun + " 05" + kByo +
                           kDeKeisan + "Thu Mar 02 12:00:00 2000\r\n";
  EXPECT_EQ(ReadFileBytes("pi.log"), line + line);
  EXPECT_EQ(offers_, (std::vector<std::pair<int, std::int32_t>>{{1, 3725}, {1, 3725}}));
}

// Records that cannot keep the time end the run with their warning in place
// of the closing box, after the digits, the completion lines and the log.
TEST_F(OutputTest, RecordsThatRefuseTheTimeEndTheRunWithTheirWarning) {
  refusal_ = "kiroku.dat は通常のファイルではありません。（シンボリックリンク）";
  RunState s = PiState(0);
  TestWindow window;
  EXPECT_FALSE(WriteResult(window, Clock(5), &s, Records()));
  EXPECT_EQ(offers_, (std::vector<std::pair<int, std::int32_t>>{{0, 5}}));
  EXPECT_EQ(window.lines.size(), 2u);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, refusal_);
  EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
  EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));
  EXPECT_EQ(ReadFileBytes("pi.log").substr(0, 8), "   16384");
  EXPECT_FALSE(s.T || s.A || s.SampleA);
}

// Sets a limit on the size of files this process writes for its lifetime:
// a write beyond it fails with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (bytes == 0) return;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit tight = old_;
    tight.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &tight) == 0;
  }
  ~FileSizeLimit() {
    if (!set_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool set_ = false;
};

// Leaves this process room for one more open file than it has now.
class OneMoreDescriptor {
 public:
  // more: how many more descriptors may be opened (1 or 0).
  explicit OneMoreDescriptor(bool on, int more = 1) {
    if (!on) return;
    const int lowest_free = open("/dev/null", O_RDONLY);
    close(lowest_free);
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit tight = old_;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free + more);
    set_ = setrlimit(RLIMIT_NOFILE, &tight) == 0;
  }
  ~OneMoreDescriptor() {
    if (set_) setrlimit(RLIMIT_NOFILE, &old_);
  }

 private:
  rlimit old_{};
  bool set_ = false;
};

TEST_F(OutputTest, FailuresKeepTheOldDigitFile) {
  const std::string full_log(19990, 'x');
  struct Case {
    const char* name;
    std::function<void()> prepare;
    rlim_t size_limit;  // bytes a file may grow to; 0: no limit
    const char* box;
    bool digits_done;  // pi.dat was replaced before the failure
  };
  const Case cases[] = {
      {"temporary file on a full disk", [] {}, 17000,
       "pi.datに書き込めませんでした。（File too large）", false},
      {"raw file is a directory", [] { fs::create_directory("pai.dat"); }, 0,
       "pai.datを作成できませんでした。（Is a directory）", false},
      {"raw file is a FIFO", [] { ASSERT_EQ(mkfifo("pai.dat", 0666), 0); }, 0,
       "pai.datは通常のファイルではありません。（名前付きパイプ）", false},
      {"raw file on a full disk", [] {}, 10000,
       "pai.datに書き込めませんでした。（File too large）", false},
      {"digit file cannot be replaced",
       [] {
         fs::remove("pi.dat");
         fs::create_directories("pi.dat/inside");
       },
       0, "pi.datを置き換えられませんでした。（Is a directory）", false},
      {"log is a directory", [] { fs::create_directory("pi.log"); }, 0,
       "pi.logを開けませんでした。（Is a directory）", true},
      {"log is a FIFO", [] { ASSERT_EQ(mkfifo("pi.log", 0666), 0); }, 0,
       "pi.logは通常のファイルではありません。（名前付きパイプ）", true},
      {"log on a full disk", [&] { WriteFile("pi.log", full_log); }, 20000,
       "pi.logに書き込めませんでした。（File too large）", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteFile("pi.dat", "old digits\r\n");
    c.prepare();
    const bool raw_was_ours = !fs::exists(fs::symlink_status("pai.dat"));
    offers_.clear();
    RunState s = PiState(0);
    TestWindow window;
    {
      const FileSizeLimit size_limit(c.size_limit);
      EXPECT_FALSE(WriteResult(window, Clock(5), &s, Records()));
    }

    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, c.box);
    EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
    EXPECT_EQ(window.lines.size(), c.digits_done ? 2u : 0u);
    if (c.digits_done) {
      EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));
    } else if (fs::is_regular_file("pi.dat")) {
      EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
    } else {
      EXPECT_TRUE(fs::exists("pi.dat/inside"));
    }
    if (c.size_limit != 0 && c.digits_done) {
      EXPECT_EQ(ReadFileBytes("pi.log"), full_log);
    }
    EXPECT_EQ(fs::exists(fs::symlink_status("pai.dat")), !raw_was_ours);
    EXPECT_TRUE(offers_.empty());  // a time that is not logged is not offered
    EXPECT_FALSE(s.T || s.A || s.SampleA);
    // Nothing but what the case made and the digit file.
    int names = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "pi.dat" || name == "pi.log" || name == "pai.dat") << name;
      ++names;
    }
    EXPECT_LE(names, 3);
  }
}

TEST_F(OutputTest, SymbolicLinksAreNeverFollowed) {
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
  struct Case {
    const char* link;
    const char* box;  // "": the run succeeds
  };
  const Case cases[] = {
      {"pai.dat", ""},
      {"pi.dat", ""},
      {"pi.dat.tmp", ""},
      {"pi.log", "pi.logは通常のファイルではありません。（シンボリックリンク）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteFile(outside.string(), "precious\n");
    fs::create_symlink(outside, c.link);
    RunState s = PiState(0);
    TestWindow window;
    const bool succeeds = *c.box == '\0';
    EXPECT_EQ(WriteResult(window, Clock(5), &s, Records()), succeeds);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, succeeds ? "計算が終了しました。" : c.box);
    EXPECT_EQ(ReadFileBytes(outside.string()), "precious\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("pi.dat")));
    EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));
    EXPECT_FALSE(fs::exists(fs::symlink_status("pai.dat")));
    const std::string link = c.link;
    // The links the run does not replace stay as they were.
    if (link == "pi.dat.tmp" || link == "pi.log") {
      EXPECT_TRUE(fs::is_symlink(c.link));
    }
  }
  fs::remove(outside);
}

// A FIFO that takes a name the run replaces after the look before the run
// is still never replaced.
TEST_F(OutputTest, TheRenameReplacesOnlyARegularFileOrALink) {
  for (const char* name : {"pi.dat", "pi_ng.dat"}) {
    SCOPED_TRACE(name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    ASSERT_EQ(mkfifo(name, 0666), 0);
    PiState(0);  // for decimals_
    std::string problem;
    const int raw = WriteRawFile(("3." + decimals_ + "e0").c_str(), &problem);
    ASSERT_GE(raw, 0) << problem;
    DigitFileResult result;
    EXPECT_FALSE(CopyToDigitFile(raw, KnownPiDatDigest(0), std::string(name) == "pi.dat", &problem,
                                 &result));
    EXPECT_TRUE(result.checked);
    EXPECT_EQ(problem, std::string(name) + "は通常のファイルではありません。（名前付きパイプ）");
    struct stat st {};
    ASSERT_EQ(lstat(name, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

// A replaced digit file keeps its owner and only its read and write bits;
// where the owner cannot be kept, the run says so before its arithmetic.
TEST_F(OutputTest, AnotherUsersDigitFileKeepsItsOwnerOrIsFoundBeforeTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's file";
  WriteFile("pi.dat", "old digits\r\n");
  ASSERT_EQ(chown("pi.dat", 65534, 65534), 0);
  ASSERT_EQ(chmod("pi.dat", 06775), 0);
  RunState s = PiState(0);
  TestWindow window;
  EXPECT_TRUE(WriteResult(window, Clock(5), &s, Records()));
  struct stat st {};
  ASSERT_EQ(stat("pi.dat", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));

  // nobody, in a directory with the sticky bit, meets the superuser's
  // pai.dat left by a killed run, then the superuser's pi.dat.
  fs::remove("pi.log");
  fs::remove("kiroku.dat");
  ASSERT_EQ(chown("pi.dat", 0, 0), 0);
  WriteFile("pai.dat", "3.14e0\r\n");
  ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
  for (const char* expected : {"pai.datを削除できませんでした。（Operation not permitted）",
                               "pi.datは別のユーザーのファイルのため置き換えられません。"}) {
    SCOPED_TRACE(expected);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      std::string problem;
      const bool ok = PrepareResultFiles({}, &problem);
      _exit(!ok && problem == expected ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
      chmod(dir_.c_str(), 0700);
      GTEST_SKIP() << "cannot run a process as nobody";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove("pai.dat");
  }
  chmod(dir_.c_str(), 0700);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// A terminating signal in the middle of the output (here: once the
// temporary digit file meets a size limit) removes the raw file, the
// temporary file and the lock, and leaves the old digit file.
TEST_F(OutputTest, ASignalDuringTheOutputRemovesTheTemporaries) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteFile("pi.dat", "old digits\r\n");
    static int signal_to_send;
    signal_to_send = sig;
    const pid_t pid = fork();
    if (pid == 0) {
      DirectoryLock lock;
      std::string problem;
      if (!lock.Acquire(&problem)) _exit(1);
      std::signal(SIGXFSZ, [](int) { raise(signal_to_send); });
      rlimit tight{};
      getrlimit(RLIMIT_FSIZE, &tight);
      tight.rlim_cur = 17000;
      setrlimit(RLIMIT_FSIZE, &tight);
      RunState s = PiState(0);
      TestWindow window;
      WriteResult(window, Clock(5), &s, Records());
      _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"pi.dat"});
    EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
  }
}

// A real full disk, where the machine lets the test mount a small file system.
TEST_F(OutputTest, AFullFileSystemKeepsTheOldDigitFile) {
  fs::create_directory("small");
  if (mount("tmpfs", "small", "tmpfs", 0, "size=32k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the file size limit cases stand in for it";
  }
  fs::current_path("small");
  WriteFile("pi.dat", "old digits\r\n");
  RunState s = PiState(0);
  TestWindow window;
  const bool ok = WriteResult(window, Clock(5), &s, Records());
  const std::string digits = ReadFileBytes("pi.dat");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  fs::current_path(dir_);
  umount2("small", MNT_DETACH);
  EXPECT_FALSE(ok);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "pi.datに書き込めませんでした。（No space left on device）");
  EXPECT_EQ(digits, "old digits\r\n");
  EXPECT_EQ(names, std::vector<std::string>{"pi.dat"});
}

TEST_F(OutputTest, NoDescriptorLeftForTheTemporaryFile) {
  WriteFile("pi.dat", "old digits\r\n");
  std::string problem;
  const int raw = WriteRawFile("3.14159e0", &problem);
  ASSERT_GE(raw, 0) << problem;
  bool copied;
  DigitFileResult result;
  {
    const OneMoreDescriptor descriptors(true, 0);  // nothing more can be opened
    copied = CopyToDigitFile(raw, KnownPiDatDigest(0), true, &problem, &result);
  }
  EXPECT_FALSE(copied);
  EXPECT_EQ(problem, "pi.datを作成できませんでした。（Too many open files）");
  EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(OutputTest, RawFileWithoutItsEnd) {
  WriteFile("pi.dat", "old digits\r\n");
  WriteFile("pai.dat", "3.14159265358979");
  std::string problem;
  DigitFileResult result;
  EXPECT_FALSE(CopyToDigitFile(open("pai.dat", O_RDONLY), KnownPiDatDigest(0), true, &problem,
                               &result));
  EXPECT_FALSE(result.checked);
  EXPECT_EQ(problem, "pai.datが途中で切れています。（文字eがありません）");
  EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
  EXPECT_FALSE(fs::exists("pai.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// The raw file is read back through the descriptor that wrote it: under
// umask 0777 its name could no longer be opened, except by the superuser.
TEST_F(OutputTest, TheRawFileIsReadBackThroughItsDescriptor) {
  const mode_t mask = umask(0777);
  RunState s = PiState(0);
  TestWindow window;
  const bool ok = WriteResult(window, Clock(5), &s, Records());
  umask(mask);
  EXPECT_TRUE(ok);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
  ASSERT_EQ(chmod("pi.dat", 0644), 0);
  EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));
  EXPECT_FALSE(fs::exists("pai.dat"));
}

}  // namespace

}  // namespace tesmora
