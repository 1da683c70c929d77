#include "app/console/console.h"
#include "app/console/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/platform.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

TEST(ParseDigitsTest, IndexCountOrShorthand) {
  struct Case {
    const char* text;
    int choice;
  };
  const Case cases[] = {
      {"0", 0},           {"6", 6},          {"12", 12},         {"16384", 0},
      {"1048576", 6},     {"67108864", 12},  {"16K", 0},         {"512K", 5},
      {"1M", 6},          {"64M", 12},       {"32m", 11},        {"128k", 3},
      {"13", -1},         {"-1", -1},        {"", -1},           {"16383", -1},
      {"134217728", -1},  {"1024K", -1},     {"0.5M", -1},       {"016K", -1},
      {"M", -1},          {"3G", -1},        {"abc", -1},        {" 6", -1},
      {"99999999999999999999999", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDigits(c.text), c.choice) << "'" << c.text << "'";
}

Invocation Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tesmora");
  return ParseArguments(static_cast<int>(args.size()), args.data());
}

TEST(ParseArgumentsTest, CommandsOptionsAndUsageErrors) {
  using A = Invocation::Action;
  struct Case {
    std::vector<const char*> args;
    A action;
    const char* digits;
  };
  const std::vector<Case> cases = {
      {{}, A::kForm, ""},
      {{"compute", "1M"}, A::kCompute, "1M"},
      {{"compute", "nonsense"}, A::kCompute, "nonsense"},
      {{"compute", "-1"}, A::kCompute, "-1"},
      {{"records"}, A::kRecords, ""},
      {{"explain"}, A::kExplain, ""},
      {{"--help"}, A::kHelp, ""},
      {{"compute", "1M", "-h"}, A::kHelp, ""},
      {{"--version"}, A::kVersion, ""},
      {{"--threads", "2", "compute", "0"}, A::kCompute, "0"},
      {{"compute", "--threads=4", "0"}, A::kCompute, "0"},
      {{"--", "compute", "0"}, A::kCompute, "0"},
      {{"compute"}, A::kUsageError, ""},
      {{"compute", "1", "2"}, A::kUsageError, ""},
      {{"records", "x"}, A::kUsageError, ""},
      {{"bogus"}, A::kUsageError, ""},
      {{"--bogus"}, A::kUsageError, ""},
      {{"--threads"}, A::kUsageError, ""},
      {{"--threads", "0", "records"}, A::kUsageError, ""},
      {{"--threads=x", "records"}, A::kUsageError, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const Invocation got = Parse(c.args);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.digits, c.digits);
    EXPECT_EQ(got.error.empty(), c.action != A::kUsageError);
  }
}

TEST(ParseArgumentsTest, ThreadsOption) {
  struct Case {
    std::vector<const char*> args;
    int threads;  // -1: a usage error
  };
  const std::vector<Case> cases = {
      {{"compute", "0"}, 0},  // not given: every core
      {{"--threads", "2", "compute", "0"}, 2},
      {{"compute", "--threads=4", "0"}, 4},
      {{"--threads", "1"}, 1},
      {{"--threads", "4096", "records"}, 4096},
      {{"--threads", "3", "--threads", "5", "compute", "0"}, 5},
      {{"--threads"}, -1},
      {{"--threads", "0", "compute", "0"}, -1},
      {{"--threads", "-1", "compute", "0"}, -1},
      {{"--threads=-2", "compute", "0"}, -1},
      {{"--threads", "4097", "compute", "0"}, -1},
      {{"--threads", "99999999999999999999", "compute", "0"}, -1},
      {{"--threads=", "compute", "0"}, -1},
      {{"--threads", "two", "compute", "0"}, -1},
      {{"--threads", "2.5", "compute", "0"}, -1},
      {{"--threads", " 2", "compute", "0"}, -1},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const Invocation got = Parse(c.args);
    if (c.threads < 0) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_NE(got.error.find("--threads"), std::string::npos) << got.error;
    } else {
      EXPECT_NE(got.action, Invocation::Action::kUsageError) << got.error;
      EXPECT_EQ(got.threads, c.threads);
    }
  }
}

// Runs each test in a fresh directory, with files standing in for the
// standard streams.
class ConsoleTest : public ScratchDirectoryTest {
 protected:
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // A machine without free memory: a Compute from choice 8 up (estimate above
  // the 20 MiB margin) is refused right after planning obtained its buffers.
  static Platform NoFreeMemory() {
    Platform p = SystemPlatform();
    p.memory_status = [](MemoryStatus* status) {
      *status = MemoryStatus{1, 0};
      return true;
    };
    return p;
  }
  int Run(std::vector<const char*> args, const Platform& platform) {
    return RunInvocation(Parse(std::move(args)), stdin, out_, err_, platform, false);
  }
};

TEST_F(ConsoleTest, ComputeWithoutAChoiceWarnsButStillCreatesTheRecords) {
  EXPECT_EQ(Run({"compute", "17K"}, SystemPlatform()), 1);
  EXPECT_EQ(Contents(err_), "桁数を設定してください。\n");
  EXPECT_EQ(Contents(out_), "");
  EXPECT_TRUE(fs::exists("kiroku.dat"));
}

TEST_F(ConsoleTest, ComputeRefusedForMemoryPrintsNoLine) {
  EXPECT_EQ(Run({"compute", "4M"}, NoFreeMemory()), 1);
  EXPECT_EQ(Contents(err_), "メモリが不足です。\n");
  EXPECT_EQ(Contents(out_), "");
}

TEST_F(ConsoleTest, RecordsPrintsThirteenLinesAndNoFiller) {
  EXPECT_EQ(Run({"records"}, SystemPlatform()), 0);
  EXPECT_EQ(Contents(err_), "");
  const std::vector<std::string> lines = SplitLines(Contents(out_));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_NE(lines[0].find("まだ未計算です。"), std::string::npos);
}

TEST_F(ConsoleTest, HelpVersionAndUsageErrors) {
  EXPECT_EQ(Run({"--help"}, SystemPlatform()), 0);
  EXPECT_EQ(Contents(out_).rfind("Usage: tesmora", 0), 0u);
  EXPECT_EQ(Contents(err_), "");
  EXPECT_EQ(Run({"frobnicate"}, SystemPlatform()), 2);
  const std::string err = Contents(err_);
  EXPECT_NE(err.find("unknown command 'frobnicate'"), std::string::npos);
  EXPECT_NE(err.find("Usage: tesmora"), std::string::npos);
  EXPECT_FALSE(fs::exists("kiroku.dat"));
}

TEST_F(ConsoleTest, FormKeepsTheSelectionBetweenCommands) {
  std::FILE* in = std::tmpfile();
  std::fputs("4194304\ncompute\n\n計算\nnonsense\r\ncompute\n17K\ncompute\n記録\n", in);
  std::rewind(in);
  ConsoleWindow window(out_, err_);
  EXPECT_EQ(RunForm(in, out_, window, NoFreeMemory(), false, 1), 1);
  std::fclose(in);
  // Three refusals for the kept choice 8 (an unknown command keeps it), then
  // a warning once a DIGITS value that names no item selected nothing.
  EXPECT_EQ(Contents(err_),
            "メモリが不足です。\nメモリが不足です。\n"
            "tesmora: 「nonsense」という命令はありません。選んだ桁数はそのままです。\n"
            "メモリが不足です。\n桁数を設定してください。\n");
  const std::vector<std::string> lines = SplitLines(Contents(out_));
  ASSERT_EQ(lines.size(), 15u + 13u);  // the form, then the records view
  EXPECT_EQ(lines[0], "求める桁数");
  EXPECT_EQ(lines[1], "   0  　１．６万桁");
  EXPECT_EQ(lines[13], "  12  ６７１０万桁");
  EXPECT_NE(lines[15].find("まだ未計算です。"), std::string::npos);
}

// The built program, run by the shell in the test's directory.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
std::string Slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ConsoleTest, ExitStatusesOfTheProgram) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  struct Case {
    std::string command;
    int status;
  };
  const Case cases[] = {
      {tesmora + " records", 0},
      {tesmora + " explain", 0},
      {tesmora + " --version", 0},
      {tesmora + " compute none", 1},
      {tesmora + " compute", 2},
      {tesmora + " --bogus", 2},
      {tesmora + " --threads 0 compute 0", 2},
      {tesmora + " --threads=-3 compute 0", 2},
      {tesmora + " --threads x", 2},
      {tesmora + " </dev/null", 0},
      {"printf '0\\nrecords\\n' | " + tesmora, 0},
      {"printf 'records\\nexit\\nrecords\\n' | " + tesmora, 1},
      {"printf '0\\nrecords\\n\\n' | " + tesmora, 0},
      {"printf '終了\\n' | " + tesmora, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shell(c.command + " >out.txt 2>err.txt"), c.status) << c.command;
  }
  // The last one: the form's thirteen items and the hint, then nothing more.
  EXPECT_EQ(SplitLines(Slurp("out.txt")).size(), 15u);
  EXPECT_EQ(Slurp("err.txt"), "");

  // Exit flushes what the form printed before it.
  ASSERT_EQ(Shell("printf 'records\\nexit\\n' | " + tesmora + " >out.txt 2>err.txt"), 1);
  EXPECT_EQ(SplitLines(Slurp("out.txt")).size(), 15u + 13u);
}

TEST_F(ConsoleTest, ThreadCountLeavesTheDigitsAlone) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  ASSERT_EQ(Shell(tesmora + " --threads 1 compute 16K >out.txt 2>err.txt"), 0);
  const std::string one = Slurp("pi.dat");
  ASSERT_EQ(Shell(tesmora + " --threads=3 compute 16K >out.txt 2>err.txt"), 0);
  EXPECT_EQ(Slurp("err.txt"), "");
  EXPECT_GT(one.size(), 16384u);
  EXPECT_TRUE(Slurp("pi.dat") == one);
}

TEST(ParseArgumentsTest, StressAndItsOptions) {
  struct Case {
    std::vector<const char*> args;
    int runs, minutes;  // -1: a usage error
  };
  const std::vector<Case> cases = {
      {{"stress", "1M"}, 0, 0},
      {{"--runs", "20", "stress", "6"}, 20, 0},
      {{"stress", "--minutes=90", "6", "--threads", "2"}, 0, 90},
      {{"--runs=3", "--minutes", "1", "stress", "0"}, 3, 1},
      {{"stress"}, -1, -1},
      {{"stress", "0", "1"}, -1, -1},
      {{"--runs", "0", "stress", "0"}, -1, -1},
      {{"--runs", "x", "stress", "0"}, -1, -1},
      {{"--minutes"}, -1, -1},
      {{"--runs", "2", "compute", "0"}, -1, -1},
      {{"--minutes=5"}, -1, -1},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const Invocation got = Parse(c.args);
    if (c.runs < 0) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_FALSE(got.error.empty());
    } else {
      EXPECT_EQ(got.action, Invocation::Action::kStress) << got.error;
      EXPECT_EQ(got.runs, c.runs);
      EXPECT_EQ(got.minutes, c.minutes);
    }
  }
}

TEST_F(ConsoleTest, StressStatusesAndNoFiles) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  EXPECT_EQ(Shell(tesmora + " stress 0 --runs 2 >out.txt 2>err.txt"), 0);
  const std::vector<std::string> lines = SplitLines(Slurp("out.txt"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("負荷試験：円周率16384桁の計算を繰り返します。スレッド数=", 0), 0u);
  EXPECT_NE(lines[2].find("正常"), std::string::npos);
  EXPECT_EQ(lines[3].rfind("計算回数=2 失敗=0 最速=", 0), 0u);
  EXPECT_EQ(Slurp("err.txt"), "");
  EXPECT_EQ(Shell(tesmora + " stress 17K --runs 1 >out.txt 2>err.txt"), 1);
  EXPECT_EQ(Slurp("err.txt"), "桁数を設定してください。\n");
  EXPECT_EQ(Shell(tesmora + " --runs 1 compute 0 >out.txt 2>err.txt"), 2);
  for (const char* name : {"pi.dat", "pi.log", "kiroku.dat", "pai.dat"}) {
    EXPECT_FALSE(fs::exists(name)) << name;
  }
}

// Ctrl-C while it runs: the run in progress is dropped, the summary of the
// finished ones printed, status 130.
TEST_F(ConsoleTest, StressStopsOnInterruptWithTheSummary) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (std::freopen("out.txt", "w", stdout) == nullptr ||
        std::freopen("err.txt", "w", stderr) == nullptr) {
      _exit(126);
    }
    execl(TESMORA_BINARY, "tesmora", "--threads", "1", "stress", "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait for the first finished run, then interrupt.
  bool started = false;
  for (int i = 0; i < 600 && !started; ++i) {
    usleep(50000);
    started = Slurp("out.txt").find("1回目") != std::string::npos;
  }
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::vector<std::string> lines = SplitLines(Slurp("out.txt"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 2], "中断しました。");
  EXPECT_EQ(lines.back().rfind("計算回数=", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(" 失敗=0 最速="), std::string::npos) << lines.back();
  EXPECT_EQ(Slurp("err.txt"), "");
}

// Failures of the console's own input and output, and of the form's lines:
// a message on standard error and a status that is not 0.
TEST_F(ConsoleTest, FailuresOfTheConsoleAreNeverSilent) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  struct Case {
    std::string command;
    int status;
    const char* message;  // a line of standard error
  };
  const Case cases[] = {
      {tesmora + " records >/dev/full", 1,
       "tesmora: 標準出力に書き込めませんでした。（No space left on device）"},
      {tesmora + " compute 0 >/dev/full", 1,
       "tesmora: 標準出力に書き込めませんでした。（No space left on device）"},
      {tesmora + " --help >/dev/full", 1,
       "tesmora: 標準出力に書き込めませんでした。（No space left on device）"},
      {tesmora + " <. >/dev/null", 1, "tesmora: 標準入力を読めませんでした。（Is a directory）"},
      {"printf 'records\\ncompte\\n' | " + tesmora + " >/dev/null", 1,
       "tesmora: 「compte」という命令はありません。選んだ桁数はそのままです。"},
      {"head -c 10000000 /dev/zero | " + tesmora + " >/dev/null", 1,
       "tesmora: 行が長すぎます（4096バイトまで）。この行は使いません。"},
      {"mkdir -p ro && chmod 0555 ro && cd ro && printf '0\\ncompute\\n' | "
       "setpriv --reuid=65534 --regid=65534 --clear-groups " + tesmora + " >/dev/null", 1,
       "にファイルを作成できません。（Permission denied）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.command.find("setpriv") != std::string::npos && geteuid() != 0) continue;
    EXPECT_EQ(Shell("(" + c.command + ") 2>err.txt"), c.status);
    const std::string err = Slurp("err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }

  // A line of 4096 bytes is a line; one more byte makes it too long, and the
  // form goes on with the next line with its selection kept.
  const std::string limit(4096, '1');
  ASSERT_EQ(Shell("printf '%s\\n16K\\n%s1\\ncompute\\n' " + limit + " " + limit + " | " + tesmora +
                  " >out.txt 2>err.txt"),
            1);
  EXPECT_EQ(Slurp("err.txt"), "tesmora: 行が長すぎます（4096バイトまで）。この行は使いません。\n");
  EXPECT_NE(Slurp("out.txt").find("計算が終了しました。"), std::string::npos);

  // The command line trims DIGITS as the form does.
  EXPECT_EQ(Shell(tesmora + " compute ' 16K ' >out.txt 2>err.txt"), 0);
  EXPECT_EQ(Slurp("err.txt"), "");
  EXPECT_TRUE(fs::exists("pi.dat"));
}

// The program in a directory that someone else prepared.  Each case runs in
// a fresh directory "work" beside a file "outside" that links point to;
// cases marked unprivileged run as nobody (through setpriv when the test
// runs as the superuser, whom permission bits do not stop), with "work" and
// its files owned by nobody.  check is a shell test run in "work" afterwards
// (out.txt and err.txt are the run's standard output and error, one level up).
TEST_F(ConsoleTest, HostileDirectories) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  const bool root = geteuid() == 0;
  const std::string finished = "grep -q 計算が終了しました。 ../out.txt";
  const std::string thirteen = "printf '5\\r\\n6\\r\\n7\\r\\n8\\r\\n9\\r\\n10\\r\\n11\\r\\n12\\r\\n13\\r\\n14\\r\\n15\\r\\n16\\r\\n17\\r\\n'";
  struct Case {
    const char* what;
    std::string setup;
    const char* args;
    bool unprivileged;
    bool locked;  // another run holds the directory
    int status;
    const char* message;  // part of standard error; "": empty
    std::string check;
  };
  const Case cases[] = {
      {"another run holds the directory", "", "compute 0", false, true, 1,
       "」では別の計算が実行中です。",
       "[ ! -s ../out.txt ] && [ \"$(ls -A)\" = .tesmora.lock ]"},
      {"a lock file left by a killed run", ": >.tesmora.lock", "compute 0", false, false, 0, "",
       finished + " && [ ! -e .tesmora.lock ]"},
      {"links where the run writes",
       "ln -s ../outside pai.dat && ln -s ../outside pi.dat && ln -s ../outside pi.dat.tmp", "compute 0",
       false, false, 0, "",
       finished + " && [ \"$(cat ../outside)\" = precious ] && [ -f pi.dat ] && [ ! -L pi.dat ] &&"
                  " [ ! -e pai.dat ] && [ -L pi.dat.tmp ]"},
      {"a link for the log", "ln -s ../outside pi.log", "compute 0", false, false, 1,
       "pi.logは通常のファイルではありません。（シンボリックリンク）",
       "[ ! -s ../out.txt ] && [ \"$(cat ../outside)\" = precious ] && [ ! -e pi.dat ]"},
      {"a FIFO for the log", "mkfifo pi.log", "compute 0", false, false, 1,
       "pi.logは通常のファイルではありません。（名前付きパイプ）", "[ ! -s ../out.txt ]"},
      {"a FIFO for the records", "mkfifo kiroku.dat", "records", false, false, 1,
       "kiroku.dat は通常のファイルではありません。（名前付きパイプ）", "[ -p kiroku.dat ]"},
      {"a directory for the records", "mkdir kiroku.dat", "compute 0", false, false, 1,
       "kiroku.dat は通常のファイルではありません。（ディレクトリ）",
       "! " + finished + " && grep -q 計算結果をpi.datに出力しました ../out.txt && [ -d kiroku.dat ]"},
      {"unreadable records", thirteen + " >kiroku.dat && cp kiroku.dat kept && chmod 000 kiroku.dat",
       "compute 0", true, false, 1, "kiroku.dat を読めませんでした。（Permission denied）",
       "! " + finished + " && chmod 600 kiroku.dat && cmp -s kiroku.dat kept"},
      {"read-only records",
       "printf -- '-1\\r\\n%.0s' 1 2 3 4 5 6 7 8 9 10 11 12 13 >kiroku.dat && cp kiroku.dat kept &&"
       " chmod 444 kiroku.dat",
       "compute 0", true, false, 1,
       "kiroku.dat を書き込めませんでした。（読み取り専用のファイルです）",
       "! " + finished + " && cmp -s kiroku.dat kept"},
      {"a read-only directory", "chmod 555 .", "compute 0", true, false, 1,
       "にファイルを作成できません。（Permission denied）", "[ ! -s ../out.txt ] && [ -z \"$(ls -A)\" ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && root && Shell("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
      std::printf("skipped \"%s\": setpriv cannot run a command as nobody here\n", c.what);
      continue;
    }
    fs::remove_all("work");
    fs::create_directory("work");
    std::ofstream("outside") << "precious\n";
    if (c.unprivileged && root) {
      ASSERT_EQ(chmod(".", 0755), 0);
      ASSERT_EQ(chown("work", 65534, 65534), 0);
    }
    // The setup runs as the user the program will run as, so that its files
    // belong to that user.
    const std::string as_user =
        c.unprivileged && root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    if (!c.setup.empty()) {
      ASSERT_EQ(Shell("cd work && " + as_user + "sh -c \"" + c.setup + "\""), 0);
    }
    int lock_fd = -1;
    if (c.locked) {
      lock_fd = open("work/.tesmora.lock", O_RDWR | O_CREAT, 0644);
      ASSERT_GE(lock_fd, 0);
      ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
    }
    EXPECT_EQ(Shell("cd work && timeout 60 " + as_user + tesmora + " " + c.args +
                    " >../out.txt 2>../err.txt"),
              c.status);
    if (lock_fd >= 0) close(lock_fd);
    const std::string err = Slurp("err.txt");
    if (*c.message == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(Shell("cd work && " + c.check), 0) << "check: " << c.check << "\nout:\n"
                                                 << Slurp("out.txt") << "err:\n" << err;
    Shell("chmod -R u+rwx work");
  }
}

// Ctrl-C in the middle of the output: the program removes "pai.dat" and the
// temporary digit file, keeps the old "pi.dat", and ends by the signal.  The
// output lasts milliseconds, so the test watches for "pai.dat" and tries a
// few times.
TEST_F(ConsoleTest, InterruptDuringTheOutputLeavesNoTemporaries) {
  std::ofstream("pi.dat") << "old digits\r\n";
  int caught = 0;
  for (int attempt = 0; attempt < 10 && caught == 0; ++attempt) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
      execl(TESMORA_BINARY, TESMORA_BINARY, "--threads", "1", "compute", "256K",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (fs::exists("pai.dat")) {
        kill(pid, SIGINT);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(100);
    }
    if (WIFSIGNALED(status)) {
      caught = WTERMSIG(status);
      // No temporary file and no lock is left; the digit file is the old one
      // or, when the signal came just after the output, the whole new one.
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != "pi.log") names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"kiroku.dat", "pi.dat"}));
      const std::string digits = Slurp("pi.dat");
      EXPECT_TRUE(digits == "old digits\r\n" || digits.size() > 262144) << digits.size();
    } else {
      // Too quick to catch: the run finished; start again from the old files.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      fs::remove("pi.log");
      std::ofstream("pi.dat") << "old digits\r\n";
    }
  }
  if (caught == 0) GTEST_SKIP() << "the output stage was never caught in ten runs";
  EXPECT_EQ(caught, SIGINT);
}

}  // namespace

}  // namespace tesmora
