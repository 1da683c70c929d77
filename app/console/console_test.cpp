#include "app/console/console.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/platform.h"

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
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "tesmora-console-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  static std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    return text;
  }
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

  fs::path old_dir_, dir_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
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
  std::fputs("4194304\ncompute\n\n計算\nnonsense\r\ncompute\n記録\n", in);
  std::rewind(in);
  ConsoleWindow window(out_, err_);
  EXPECT_EQ(RunForm(in, out_, window, NoFreeMemory(), false, 1), 0);
  std::fclose(in);
  // Two refusals for the kept choice 8, then a warning once nothing is selected.
  EXPECT_EQ(Contents(err_),
            "メモリが不足です。\nメモリが不足です。\n桁数を設定してください。\n");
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
    std::freopen("out.txt", "w", stdout);
    std::freopen("err.txt", "w", stderr);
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

}  // namespace
