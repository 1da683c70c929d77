#include "app/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/choices.h"
#include "app/console/json_lines.h"
#include "app/console/test_support.h"
#include "cpu/parallel.h"
#include "host/platform.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh directory, with files standing in for the
// standard streams.
class ConsoleTest : public ScratchDirectoryTest {
 protected:
  int Run(std::vector<const char*> args, const Platform& platform) {
    return RunInvocation(Parse(std::move(args)), stdin, out_, err_, platform, false);
  }
};

TEST_F(ConsoleTest, ComputeWithoutAChoiceWarnsAndWritesNoRecords) {
  EXPECT_EQ(Run({"compute", "17K"}, SystemPlatform()), 1);
  EXPECT_EQ(Contents(err_), "桁数を設定してください。\ntesmora: " + DigitsHint("17K") + "\n");
  EXPECT_EQ(Contents(out_), "");
  EXPECT_FALSE(fs::exists("kiroku.dat"));
}

TEST_F(ConsoleTest, ComputeRefusedForMemoryPrintsNoLine) {
  EXPECT_EQ(Run({"compute", "4M"}, NoFreeMemory()), 1);
  EXPECT_EQ(Contents(err_), "メモリが不足です。\n");
  EXPECT_EQ(Contents(out_), "");
}

TEST_F(ConsoleTest, RecordsPrintsALineAChoiceAndNoFiller) {
  EXPECT_EQ(Run({"records"}, SystemPlatform()), 0);
  EXPECT_EQ(Contents(err_), "");
  const std::vector<std::string> lines = SplitLines(Contents(out_));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kChoiceCount));
  EXPECT_NE(lines[0].find("まだ未計算です。"), std::string::npos);
}

TEST_F(ConsoleTest, HelpVersionAndUsageErrors) {
  EXPECT_EQ(Run({"--help"}, SystemPlatform()), 0);
  EXPECT_EQ(Contents(out_).rfind("使い方: tesmora", 0), 0u);
  EXPECT_EQ(Contents(err_), "");
  // A usage error is one line and a pointer to --help, not the whole help.
  for (const auto& [arg, line] :
       {std::pair{"frobnicate", "tesmora: 「frobnicate」という命令はありません。"},
        std::pair{"-x", "tesmora: 「-x」というオプションはありません。"}}) {
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
    EXPECT_EQ(Run({arg}, SystemPlatform()), 2);
    EXPECT_EQ(Contents(err_), std::string(line) + "\n詳しくは tesmora --help を見てください。\n");
  }
  EXPECT_FALSE(fs::exists("kiroku.dat"));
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
  EXPECT_EQ(SplitLines(Slurp("out.txt")).size(), 2u + kChoiceCount);
  EXPECT_EQ(Slurp("err.txt"), "");

  // Exit flushes what the form printed before it.
  ASSERT_EQ(Shell("printf 'records\\nexit\\n' | " + tesmora + " >out.txt 2>err.txt"), 1);
  EXPECT_EQ(SplitLines(Slurp("out.txt")).size(), 2u + 2u * kChoiceCount);
}

// Under a Japanese locale, as a user runs it: the help in Japanese on
// standard output, and a usage error as one Japanese line and the pointer to
// the help on standard error, with status 2 and no file written.
TEST_F(ConsoleTest, HelpAndUsageErrorsOfTheProgramInJapanese) {
  const std::string tesmora = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8 '" +
                              std::string(TESMORA_BINARY) + "'";
  for (const char* help : {" --help", " -h", " records -h"}) {
    ASSERT_EQ(Shell(tesmora + help + " >out.txt 2>err.txt"), 0) << help;
    EXPECT_EQ(Slurp("out.txt").rfind("使い方: tesmora ", 0), 0u) << help;
    EXPECT_EQ(Slurp("err.txt"), "") << help;
  }
  struct Case {
    const char* args;
    const char* line;  // the first line on standard error
  };
  const Case cases[] = {
      {"compute", "tesmora: compute には桁数が必要です。"},
      {"records 1", "tesmora: 引数が多すぎます。"},
      {"frobnicate", "tesmora: 「frobnicate」という命令はありません。"},
      {"--bogus records", "tesmora: 「--bogus」というオプションはありません。"},
      {"--threads", "tesmora: --threads には値が必要です。"},
      {"--threads 0 compute 0", "tesmora: --threads には 1〜4096 の数を指定します。「0」は使えません。"},
      {"--runs 2 compute 0", "tesmora: --runs は stress でだけ使えます。"},
      {"--minutes 0 stress 0",
       "tesmora: --minutes には 0 より大きく 1000000 以下の分数を指定します（0.5 のような小数も"
       "可）。「0」は使えません。"},
      {"--json records", "tesmora: --json は compute、stress、history でだけ使えます。"},
      {"--level sse compute 0",
       "tesmora: --level には plain、avx2、avx512 のどれかを指定します。「sse」は使えません。"},
      {"-- --version", "tesmora: 「--version」という命令はありません。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shell(tesmora + " " + c.args + " >out.txt 2>err.txt"), 2) << c.args;
    EXPECT_EQ(Slurp("out.txt"), "") << c.args;
    EXPECT_EQ(Slurp("err.txt"), std::string(c.line) + "\n詳しくは tesmora --help を見てください。\n")
        << c.args;
  }
  // After "--" a word that starts with "-" is an operand: DIGITS that
  // select nothing, a warning and not a usage error.
  EXPECT_EQ(Shell(tesmora + " compute -- -x >out.txt 2>err.txt"), 1);
  EXPECT_EQ(Slurp("err.txt").rfind("桁数を設定してください。\n", 0), 0u);
  EXPECT_FALSE(fs::exists("kiroku.dat"));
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

TEST_F(ConsoleTest, StressStatusesAndNoFiles) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  EXPECT_EQ(Shell(tesmora + " stress 0 --runs 2 >out.txt 2>err.txt"), 0);
  const std::vector<std::string> lines = SplitLines(Slurp("out.txt"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("負荷試験：円周率16384桁の計算を繰り返します。スレッド数=", 0), 0u);
  EXPECT_NE(lines[2].find("正常"), std::string::npos);
  EXPECT_EQ(lines[3].rfind("計算回数=2 失敗=0 最速=", 0), 0u);
  EXPECT_NE(lines[3].find(" 最遅="), std::string::npos);
  EXPECT_NE(lines[3].find(" ばらつき="), std::string::npos);
  EXPECT_NE(lines[3].find(" 合計="), std::string::npos);
  EXPECT_EQ(Slurp("err.txt"), "");
  EXPECT_EQ(Shell(tesmora + " stress 17K --runs 1 >out.txt 2>err.txt"), 1);
  EXPECT_EQ(Slurp("err.txt"), "桁数を設定してください。\ntesmora: " + DigitsHint("17K") + "\n");
  EXPECT_EQ(Shell(tesmora + " --runs 1 compute 0 >out.txt 2>err.txt"), 2);
  for (const char* name : {"pi.dat", "pi.log", "kiroku.dat", "pai.dat"}) {
    EXPECT_FALSE(fs::exists(name)) << name;
  }
}

// Every finished run lands in the history of the user's data directory,
// also from two processes in two directories at once; `history` lists them
// newest first with their milliseconds, and --no-history keeps a run out.
TEST_F(ConsoleTest, HistoryKeepsEveryRunAndListsIt) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  const std::string env = "XDG_DATA_HOME='" + (dir_ / "data").string() + "' ";
  fs::create_directory("a");
  fs::create_directory("b");
  ASSERT_EQ(Shell(env + "sh -c '(cd a && exec " + tesmora + " compute 0 >out.txt 2>err.txt) & "
                  "(cd b && exec " + tesmora + " compute 0 >out.txt 2>err.txt) & wait'"),
            0);
  for (const char* d : {"a", "b"}) {
    EXPECT_EQ(Slurp((std::string(d) + "/err.txt").c_str()), "") << d;
    EXPECT_TRUE(fs::exists(std::string(d) + "/pi.dat")) << d;
  }
  ASSERT_EQ(Shell(env + tesmora + " --runs 2 stress 16K >out.txt 2>err.txt"), 0);
  ASSERT_EQ(Shell(env + tesmora + " --no-history compute 0 >out.txt 2>err.txt"), 0);
  ASSERT_EQ(Shell(env + "TESMORA_NO_HISTORY=1 " + tesmora + " compute 0 >out.txt 2>err.txt"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "tesmora" / "history.sqlite"));

  ASSERT_EQ(Shell(env + tesmora + " history --json >out.txt 2>err.txt"), 0);
  EXPECT_EQ(Slurp("err.txt"), "");
  const std::vector<std::string> lines = SplitLines(Slurp("out.txt"));
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> dirs, commands;
  std::string previous_start = "9999";
  for (const std::string& line : lines) {
    const nlohmann::ordered_json row = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(row["type"], "history");
    EXPECT_EQ(row["digits"], 16384);
    EXPECT_GE(row["time_ms"].get<std::int64_t>(), 0);
    EXPECT_EQ(row["passed"], true);
    const std::string start = row["start"];
    EXPECT_LE(start, previous_start);  // newest first
    previous_start = start;
    dirs.push_back(fs::path(row["directory"].get<std::string>()).filename().string());
    commands.push_back(row["command"]);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(commands.begin(), commands.end());
  const std::string here = dir_.filename().string();
  EXPECT_EQ(dirs, (std::vector<std::string>{"a", "b", here, here}));
  EXPECT_EQ(commands, (std::vector<std::string>{"compute", "compute", "stress", "stress"}));

  // The lines for people: one per run with its milliseconds.
  ASSERT_EQ(Shell(env + tesmora + " history 16K >out.txt 2>err.txt"), 0);
  const std::vector<std::string> text = SplitLines(Slurp("out.txt"));
  ASSERT_EQ(text.size(), 4u);
  for (const std::string& line : text) {
    EXPECT_NE(line.find("16384桁"), std::string::npos) << line;
    EXPECT_NE(line.find("ミリ秒"), std::string::npos) << line;
  }
  ASSERT_EQ(Shell(env + tesmora + " history 1M >out.txt 2>err.txt"), 0);
  EXPECT_EQ(Slurp("out.txt"), "履歴に記録された計算はありません。\n");
  EXPECT_EQ(Shell(env + tesmora + " history 17K >out.txt 2>err.txt"), 1);
  EXPECT_EQ(Slurp("err.txt"), "桁数を設定してください。\ntesmora: " + DigitsHint("17K") + "\n");
  // The console form takes it too.
  ASSERT_EQ(Shell("printf 'history 0\\n' | " + env + tesmora + " >out.txt 2>err.txt"), 0);
  const std::vector<std::string> form = SplitLines(Slurp("out.txt"));
  ASSERT_EQ(form.size(), 2u + kChoiceCount + 4);  // the heading, the items, the hint, the runs
  EXPECT_NE(form.back().find("16384桁"), std::string::npos) << form.back();
}

// A history that cannot be written costs a warning on standard error, never
// the run: the digits, the log, the records and the status are as without it.
TEST_F(ConsoleTest, AHistoryThatCannotBeWrittenOnlyWarns) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  std::ofstream("data") << "a file where the data directory should be\n";
  const std::string env = "XDG_DATA_HOME='" + (dir_ / "data").string() + "' ";
  ASSERT_EQ(Shell(env + tesmora + " compute 0 >out.txt 2>err.txt"), 0);
  const std::string err = Slurp("err.txt");
  EXPECT_EQ(err.rfind("tesmora: 履歴 " + (dir_ / "data").string() + "/tesmora/history.sqlite を開けませんでした。（", 0), 0u) << err;
  EXPECT_EQ(SplitLines(err).size(), 1u);
  EXPECT_NE(Slurp("out.txt").find("計算結果は既知の値と一致しました。"), std::string::npos);
  EXPECT_TRUE(fs::exists("pi.dat"));
  EXPECT_TRUE(fs::exists("pi.log"));
  EXPECT_TRUE(fs::exists("kiroku.dat"));
  EXPECT_EQ(Shell(env + tesmora + " history >out.txt 2>err.txt"), 1);
  EXPECT_NE(Slurp("err.txt").find("history.sqlite"), std::string::npos);
}

// verify, from the command line and the form: status 0 and a line for the
// digits of a run, status 1 and a warning for a file cut short.
TEST_F(ConsoleTest, VerifySaysWhetherAFileIsRight) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  ASSERT_EQ(Shell(tesmora + " --no-history compute 1 >out.txt 2>err.txt"), 0);
  ASSERT_EQ(Shell(tesmora + " verify pi.dat >out.txt 2>err.txt"), 0);
  EXPECT_EQ(Slurp("out.txt"), "pi.dat は円周率32768桁（項目 1）の正しい結果です。\n");
  EXPECT_EQ(Slurp("err.txt"), "");
  const std::string digits = Slurp("pi.dat");
  std::ofstream("cut.dat", std::ios::binary) << digits.substr(0, 30000);
  EXPECT_EQ(Shell(tesmora + " verify cut.dat >out.txt 2>err.txt"), 1);
  EXPECT_EQ(Slurp("out.txt"), "");
  EXPECT_NE(Slurp("err.txt").find("cut.dat は途中で切れています（30000 バイト、"), std::string::npos)
      << Slurp("err.txt");
  ASSERT_EQ(Shell("printf 'verify  pi.dat \\nverify cut.dat\\n' | " + tesmora +
                  " >out.txt 2>err.txt"),
            1);
  EXPECT_NE(Slurp("out.txt").find("pi.dat は円周率32768桁（項目 1）の正しい結果です。"),
            std::string::npos);
  EXPECT_NE(Slurp("err.txt").find("cut.dat は途中で切れています"), std::string::npos);
}

// The fields of the run objects, in the order printed: a stable interface.
const std::vector<std::string> kRunFields = {
    "type", "version", "command", "run", "choice", "digits", "threads", "level", "cpu", "cores",
    "memory_bytes", "start", "time_ms", "checks", "roundoff_max", "passed", "peak_memory_bytes"};
const std::vector<std::string> kSummaryFields = {
    "type", "version", "command", "choice", "digits", "threads", "level", "cpu", "cores",
    "memory_bytes", "runs", "failures", "interrupted", "fastest_ms", "median_ms", "slowest_ms",
    "mean_ms", "spread", "total_ms"};

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::int64_t SteadyMs() { return Platform::SteadyMilliseconds(); }

// --json: every line of standard output is a JSON object whose fields match
// the run (the machine's facts as the program reads them, the options given,
// the clock around it), and nothing else is printed.
TEST_F(ConsoleTest, JsonLinesDescribeEveryRun) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  ASSERT_EQ(Shell(tesmora + " --version >out.txt"), 0);
  std::string version = Slurp("out.txt").substr(std::string("tesmora ").size());
  version.pop_back();
  const Platform machine = SystemPlatform();
  MemoryStatus memory;
  ASSERT_TRUE(machine.memory_status(&memory));
  const std::string level = DetectedSimdLevel() == SimdLevel::kPlain ? "plain" : "avx2";
  struct Case {
    std::string args;
    const char* command;
    std::size_t runs;
  };
  const Case cases[] = {
      {"--json --threads 2 --level plain compute 0", "compute", 1},
      {"stress 16K --json --threads=2 --runs 2 --level " + level, "stress", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::int64_t before = machine.now();
    const std::int64_t begin_ms = SteadyMs();
    ASSERT_EQ(Shell(tesmora + " " + c.args + " >out.txt 2>err.txt"), 0);
    const std::int64_t took_ms = SteadyMs() - begin_ms;
    const std::int64_t after = machine.now();
    EXPECT_EQ(Slurp("err.txt"), "");
    const std::vector<std::string> lines = SplitLines(Slurp("out.txt"));
    const bool stress = std::string(c.command) == "stress";
    ASSERT_EQ(lines.size(), c.runs + (stress ? 1 : 0));
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < c.runs; ++i) {
      const nlohmann::ordered_json run = nlohmann::ordered_json::parse(lines[i]);
      EXPECT_EQ(Keys(run), kRunFields);
      EXPECT_EQ(run["type"], "run");
      EXPECT_EQ(run["version"], version);
      EXPECT_EQ(run["command"], c.command);
      EXPECT_EQ(run["run"], i + 1);
      EXPECT_EQ(run["choice"], 0);
      EXPECT_EQ(run["digits"], 16384);
      EXPECT_EQ(run["threads"], 2);
      EXPECT_EQ(run["level"], stress ? level : "plain");
      EXPECT_EQ(run["cpu"], machine.cpu_model());
      EXPECT_EQ(run["cores"], UsableCores());
      EXPECT_EQ(run["memory_bytes"], memory.total_bytes);
      const std::string start = run["start"];
      EXPECT_LE(IsoLocalTime(before), start);
      EXPECT_LE(start, IsoLocalTime(after));
      EXPECT_EQ(start.size(), 25u) << start;
      const std::int64_t time_ms = run["time_ms"];
      EXPECT_GE(time_ms, 0);
      EXPECT_LE(time_ms, took_ms);
      times.push_back(time_ms);
      EXPECT_EQ(run["checks"],
                nlohmann::ordered_json({{"roundoff", "passed"}, {"known_digits", "passed"}}));
      const double roundoff = run["roundoff_max"];
      EXPECT_GT(roundoff, 0.0);
      EXPECT_LT(roundoff, 0.05);
      EXPECT_EQ(run["passed"], true);
      const std::uint64_t peak = run["peak_memory_bytes"];
      EXPECT_GT(peak, 1000000u);
      EXPECT_LT(peak, memory.total_bytes);
    }
    if (!stress) {
      EXPECT_GT(Slurp("pi.dat").size(), 16384u);  // the files as usual
      continue;
    }
    const nlohmann::ordered_json summary = nlohmann::ordered_json::parse(lines.back());
    EXPECT_EQ(Keys(summary), kSummaryFields);
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["version"], version);
    EXPECT_EQ(summary["command"], "stress");
    EXPECT_EQ(summary["choice"], 0);
    EXPECT_EQ(summary["digits"], 16384);
    EXPECT_EQ(summary["threads"], 2);
    EXPECT_EQ(summary["level"], level);
    EXPECT_EQ(summary["cpu"], machine.cpu_model());
    EXPECT_EQ(summary["cores"], UsableCores());
    EXPECT_EQ(summary["memory_bytes"], memory.total_bytes);
    EXPECT_EQ(summary["runs"], 2);
    EXPECT_EQ(summary["failures"], 0);
    EXPECT_EQ(summary["interrupted"], false);
    const std::int64_t fastest = std::min(times[0], times[1]);
    const std::int64_t slowest = std::max(times[0], times[1]);
    EXPECT_EQ(summary["fastest_ms"], fastest);
    EXPECT_EQ(summary["slowest_ms"], slowest);
    EXPECT_EQ(summary["median_ms"], (times[0] + times[1]) / 2);
    EXPECT_EQ(summary["mean_ms"], (times[0] + times[1] + 1) / 2);
    if (fastest > 0) {
      EXPECT_DOUBLE_EQ(summary["spread"].get<double>(), static_cast<double>(slowest) / fastest - 1);
    }
    const std::int64_t total = summary["total_ms"];
    EXPECT_GE(total, times[0] + times[1]);
    EXPECT_LE(total, took_ms);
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

// Reads what the program on the terminal's other side writes until `done`
// holds for it, or 20 s pass without output.
template <typename Done>
void ReadTerminalUntil(int fd, std::string* seen, Done done) {
  while (!done(*seen)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return;
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return;
    seen->append(chunk, static_cast<std::size_t>(got));
  }
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// Waits up to 20 s for the terminal to leave its line mode, as the line
// editor sets it while it reads a line.  The master side of a pseudo-terminal
// reports the modes of its other side.
bool WaitForLineEditing(int fd) {
  for (int i = 0; i < 20000; ++i) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) == 0) return true;
    usleep(1000);
  }
  return false;
}

// Waits up to 60 s for the child to end; kills it when it does not.
bool WaitWithDeadline(pid_t pid, int* status) {
  for (int i = 0; i < 600; ++i) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    usleep(100000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

// On a terminal the form edits its lines: the up arrow recalls the last
// command instead of being an unknown command, and Ctrl-D ends the input.
// Each key is sent only once the prompt follows the previous command's whole
// output and the editor has taken the terminal out of its line mode: the
// editor prints its prompt before it does, and a Ctrl-D that came earlier
// would be taken by the terminal's own line discipline instead.  The editor
// redraws the prompt when the up arrow recalls a line, so counting prompts
// alone is not enough.
TEST_F(ConsoleTest, FormOnATerminalEditsLinesWithHistory) {
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    execl(TESMORA_BINARY, "tesmora", "--threads", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  const std::string prompt = "] > ";
  const std::string records = "まだ未計算です。";
  // The records view shown `views` times, and a prompt after the last.
  const auto prompt_after_views = [&](std::size_t views) {
    return [&, views](const std::string& text) {
      if (Occurrences(text, records) < views * kChoiceCount) return false;
      const std::size_t last = views == 0 ? 0 : text.rfind(records);
      return text.find(prompt, last) != std::string::npos;
    };
  };
  ReadTerminalUntil(terminal, &seen, prompt_after_views(0));
  ASSERT_TRUE(WaitForLineEditing(terminal)) << seen;
  ASSERT_EQ(write(terminal, "records\r", 8), 8);
  ReadTerminalUntil(terminal, &seen, prompt_after_views(1));
  ASSERT_TRUE(WaitForLineEditing(terminal)) << seen;
  ASSERT_EQ(write(terminal, "\x1b[A\r", 4), 4);
  ReadTerminalUntil(terminal, &seen, prompt_after_views(2));
  ASSERT_TRUE(WaitForLineEditing(terminal)) << seen;
  ASSERT_EQ(write(terminal, "\x04", 1), 1);
  int status = 0;
  const bool ended = WaitWithDeadline(pid, &status);
  ReadTerminalUntil(terminal, &seen, [](const std::string&) { return false; });  // whatever is left
  close(terminal);
  ASSERT_TRUE(ended) << "the form did not end on Ctrl-D\n" << seen;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << seen;
  EXPECT_EQ(seen.find("という命令はありません"), std::string::npos) << seen;
  // The records view twice, a line for each choice each time.
  EXPECT_EQ(Occurrences(seen, records), 2u * kChoiceCount) << seen;
}

// What a terminal shows of bytes written to it: a carriage return goes back
// to the start of the line, an erase to the end of the line removes what is
// right of the cursor, other bytes are written over the line.
std::string ScreenOf(const std::string& raw) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw.compare(i, 3, "\033[K") == 0) {
      lines.back().resize(std::min(column, lines.back().size()));
      i += 2;
    } else if (raw[i] == '\r') {
      column = 0;
    } else if (raw[i] == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = raw[i];
      } else {
        line.push_back(raw[i]);
      }
      ++column;
    }
  }
  std::string screen;
  for (const std::string& line : lines) screen += line + "\n";
  return screen;
}

// text with every run of digits made one 9: the times of two runs differ.
std::string WithoutNumbers(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit || kept.empty() || kept.back() != '9') kept.push_back(digit ? '9' : c);
  }
  return kept;
}

// The program with args on a pseudo-terminal, as a user runs it in a terminal
// window: everything it wrote there, and its exit status.
std::string OnTerminal(const std::vector<const char*>& args, int* status) {
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    std::vector<const char*> argv = {"tesmora"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    execv(TESMORA_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  std::string seen;
  if (pid < 0) return seen;
  ReadTerminalUntil(terminal, &seen, [](const std::string&) { return false; });
  close(terminal);
  if (!WaitWithDeadline(pid, status)) *status = -1;
  return seen;
}

// On a terminal Compute and stress keep a status line below their lines; once
// its control sequences have done their work, the screen holds exactly the
// lines the same command writes into a file, and the status line is gone.
// With --json, or into a file, nothing of it is written.
TEST_F(ConsoleTest, StatusLineOnATerminalLeavesTheLinesAsTheyAre) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  const struct {
    std::vector<const char*> args;
    const char* shown;  // a part of the status line
  } cases[] = {
      {{"--threads", "1", "compute", "0"}, "経過 "},
      {{"--threads", "1", "stress", "0", "--runs", "2"}, "回目  残り"},
  };
  for (const auto& c : cases) {
    std::string command = tesmora;
    for (const char* arg : c.args) command += std::string(" ") + arg;
    SCOPED_TRACE(command);
    int status = -1;
    const std::string raw = OnTerminal(c.args, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << raw;
    EXPECT_NE(raw.find("\r\033[K"), std::string::npos) << raw;
    EXPECT_NE(raw.find(c.shown), std::string::npos) << raw;
    ASSERT_EQ(Shell(command + " >out.txt 2>err.txt"), 0);
    const std::string file = Slurp("out.txt");
    EXPECT_EQ(file.find('\033'), std::string::npos) << file;
    EXPECT_EQ(file.find('\r'), std::string::npos) << file;
    // The terminal turns each line feed into a carriage return and a line
    // feed; the screen ends with the line the cursor is on, empty.
    EXPECT_EQ(WithoutNumbers(ScreenOf(raw)), WithoutNumbers(file + "\n"));
  }
  int status = -1;
  const std::string json = OnTerminal({"--json", "--threads", "1", "compute", "0"}, &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(json.find('\033'), std::string::npos) << json;
  EXPECT_EQ(nlohmann::json::parse(json.substr(0, json.find('\r'))).at("type"), "run") << json;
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
    std::string before = "";  // shell commands before the program, in its shell (limits, umask)
  };
  // A records file of eleven lines, and one whose second line is no number.
  const std::string eleven =
      "printf '5\\r\\n6\\r\\n7\\r\\n8\\r\\n9\\r\\n10\\r\\n11\\r\\n12\\r\\n13\\r\\n14\\r\\n15\\r\\n' >kiroku.dat"
      " && cp kiroku.dat kept";
  const std::string not_computed = "grep -c まだ未計算です。 ../out.txt";
  const std::string unknown_second =
      "printf '50\\r\\nx\\r\\n700\\r\\n800\\r\\n900\\r\\n' >kiroku.dat && cp kiroku.dat kept";
  const std::string no_temporaries = "[ -z \"$(ls -A | grep -e pai.dat -e '[.]dat[.]' -e lock)\" ]";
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
      // The records view writes nothing, and keeps what it cannot read.
      {"records view of a short file", eleven, "records", false, false, 0, "",
       "cmp -s kiroku.dat kept && [ $(" + not_computed + ") -eq " +
           std::to_string(kChoiceCount - 11) + " ] && grep -q '^     13万桁   0時間 00分 08秒$' ../out.txt"},
      {"records view in a read-only directory without records", "chmod 555 .", "records", true,
       false, 0, "",
       "[ $(" + not_computed + ") -eq " + std::to_string(kChoiceCount) + " ] && [ -z \"$(ls -A)\" ]"},
      {"records view of a file with an unreadable line", unknown_second, "records", false, false, 1,
       "kiroku.dat の 2 行目は記録として読めません。",
       "cmp -s kiroku.dat kept && grep -q '^    3.2万桁  -- まだ未計算です。$' ../out.txt &&"
       " grep -q '^    6.5万桁   0時間 11分 40秒$' ../out.txt"},
      {"a run keeps an unreadable line", unknown_second, "compute 0", false, false, 1,
       "kiroku.dat の 2 行目は記録として読めません。",
       finished + " && [ \"$(sed -n 2,5p kiroku.dat)\" = \"$(sed -n 2,5p kept)\" ] &&"
                  " [ $(sed -n 1p kiroku.dat | tr -d '\\r') -lt 50 ] &&"
                  " [ $(wc -l <kiroku.dat) -eq " + std::to_string(kChoiceCount) + " ]"},
      // A file-size limit: the write fails and is reported, nothing is left.
      {"a file-size limit below the digit file", "", "compute 0", false, false, 1,
       "pi.datに書き込めませんでした。（File too large）",
       "! " + finished + " && [ -z \"$(ls -A)\" ]", "ulimit -f 34; "},
      {"a file-size limit that cuts the log line",
       "head -c 102368 /dev/zero | tr '\\0' x >pi.log && printf '\\r\\n' >>pi.log && cp pi.log kept",
       "compute 0", false, false, 1, "pi.logに書き込めませんでした。（File too large）",
       "! " + finished + " && cmp -s pi.log kept && " + no_temporaries, "ulimit -f 200; "},
      {"a log whose last line has no line end", "printf cut >pi.log", "compute 0", false, false, 0,
       "", finished + " && [ \"$(head -n 1 pi.log)\" = \"$(printf 'cut\\r')\" ] && [ $(wc -l <pi.log) -eq 2 ]"},
      // The lock file of a killed run names its temporaries, one line of 64
      // bytes per slot; a user's backups with names of the same shape stay.
      {"temporaries left by a killed run",
       ": >pai.dat && : >pi.dat.AAAAAAAAAAAA && : >kiroku.dat.BBBBBBBBBBBB &&"
       " printf '%-63s\\n' '' '' pi.dat.AAAAAAAAAAAA kiroku.dat.BBBBBBBBBBBB >.tesmora.lock &&"
       " : >pi.dat.tmp && : >pi.dat.202612180143 && : >kiroku.dat.202612180143 &&"
       " : >pi.dat.CCCCCCCCCCCC",
       "compute 0", false, false, 0, "",
       finished + " && rm pi.dat.tmp pi.dat.202612180143 kiroku.dat.202612180143 pi.dat.CCCCCCCCCCCC && " +
           no_temporaries},
      {"a hard link named pi.log",
       "printf 'outside\\r\\n' >../outside.log && ln ../outside.log pi.log", "compute 0", false, false, 1,
       "pi.logには別の名前（ハードリンク）もあるため、書き込みません。",
       "[ ! -s ../out.txt ] && [ \"$(cat ../outside.log)\" = \"$(printf 'outside\\r')\" ] && [ ! -e pi.dat ]"},
      // What the arithmetic would find too late is found before it.
      {"a read-only log", "printf 'old\\r\\n' >pi.log && chmod 444 pi.log", "compute 0", true, false, 1,
       "pi.logを開けませんでした。（Permission denied）", "[ ! -s ../out.txt ] && [ ! -e pi.dat ]"},
      {"umask 0777", "", "compute 0", true, false, 0, "",
       finished + " && chmod 600 pi.dat && [ $(wc -c <pi.dat) -eq 18225 ] && " + no_temporaries,
       "umask 777; "},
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
    // That user keeps the history of its runs in a data directory of its own.
    if (c.unprivileged && root) {
      fs::create_directories("data-nobody");
      ASSERT_EQ(chown("data-nobody", 65534, 65534), 0);
    }
    const std::string as_user =
        c.unprivileged && root ? "env XDG_DATA_HOME='" + (dir_ / "data-nobody").string() +
                                     "' setpriv --reuid=65534 --regid=65534 --clear-groups "
                               : "";
    if (!c.setup.empty()) {
      ASSERT_EQ(Shell("cd work && " + as_user + "sh -c \"" + c.setup + "\""), 0);
    }
    int lock_fd = -1;
    if (c.locked) {
      lock_fd = open("work/.tesmora.lock", O_RDWR | O_CREAT, 0644);
      ASSERT_GE(lock_fd, 0);
      ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
    }
    EXPECT_EQ(Shell("cd work && " + c.before + "timeout 60 " + as_user + tesmora + " " + c.args +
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
    fs::remove("outside.log");
  }
}

// Standard descriptors closed by the caller: the program's files never take
// their numbers.
TEST_F(ConsoleTest, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const std::string tesmora = std::string("'") + TESMORA_BINARY + "'";
  for (const char* closing : {">&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    EXPECT_EQ(Shell(tesmora + " compute 0 " + closing), 0);
    EXPECT_FALSE(fs::exists(".tesmora.lock"));
    EXPECT_EQ(Slurp("pi.dat").size(), 18225u);
    EXPECT_TRUE(fs::exists("pi.log"));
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
        if (name != "pi.log" && name != "kiroku.dat") names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"pi.dat"}));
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
