// The stress command: its lines, its ends (runs, minutes, a failure, an
// interruption, a refusal) and that it leaves the directory as it was.
#include "app/stress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/test_window.h"
#include "fft/parallel.h"
#include "run/plan.h"
#include "run/self_check.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

// A machine whose monotonic clock moves step_ms at every reading.
Platform SteppingMachine(std::int64_t step_ms) {
  Platform p = FixedMachine([](int i) { return 1000 + i; });
  auto ms = std::make_shared<std::int64_t>(0);
  p.monotonic_ms = [ms, step_ms] { return *ms += step_ms; };
  p.cpu_model = [] { return std::string("Test CPU 9000"); };
  return p;
}

std::string LevelName() {
  switch (DetectedSimdLevel()) {
    case SimdLevel::kAvx512: return "AVX-512";
    case SimdLevel::kAvx2: return "AVX2";
    default: return "なし";
  }
}

// "   k回目      0.100秒  <verdict>  丸め誤差=<distance>": checks all but the
// distance, and returns it.
double RunLine(const std::string& line, int run, const std::string& verdict) {
  char head[96];
  std::snprintf(head, sizeof head, "%4d回目      0.100秒  ", run);
  const std::string prefix = head + verdict + "  丸め誤差=";
  EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
  return std::stod(line.substr(prefix.size()));
}

class StressTest : public InTempDirTest {
 protected:
  StressEnd Stress(int choice, int runs, int minutes, const StressHooks& hooks,
                   std::int64_t step_ms = 100) {
    StressOptions options;
    options.choice = choice;
    options.threads = 2;
    options.runs = runs;
    options.minutes = minutes;
    return RunStress(window_, SteppingMachine(step_ms), options, hooks);
  }
  TestWindow window_;
};

TEST_F(StressTest, RunsTheCountAndSummarises) {
  EXPECT_EQ(Stress(0, 3, 0, StressHooks{}), StressEnd::kPassed);
  ASSERT_EQ(window_.lines.size(), 5u);
  EXPECT_EQ(window_.lines[0],
            "負荷試験：円周率16384桁の計算を繰り返します。スレッド数=2 ベクトル命令=" + LevelName() +
                " CPU=Test CPU 9000");
  for (int run = 1; run <= 3; ++run) {
    // The two readings of a run are 100 ms apart.
    const double distance = RunLine(window_.lines[run], run, "正常");
    EXPECT_GT(distance, 0.0);
    EXPECT_LT(distance, kRoundoffLimit);
  }
  EXPECT_EQ(window_.lines[4], "計算回数=3 失敗=0 最速=0.100秒 中央値=0.100秒");
  EXPECT_TRUE(window_.boxes.empty());
  EXPECT_TRUE(DirectoryEmpty());  // no pi.dat, pi.log or kiroku.dat
}

TEST_F(StressTest, StopsAtTheFirstFailureAndSaysWhichCheck) {
  struct Case {
    const char* name;
    void (*fault)(int run, int loop, RunState*);
    const char* verdict;
    std::vector<std::string> checks;  // the lines after the failing run's, by prefix
  };
  const Case cases[] = {
      {"a word of y in run 2",
       [](int run, int loop, RunState* s) {
         if (run == 2 && loop == 2) s->Y[2 + s->n / 2] = (s->Y[2 + s->n / 2] + 1) % 10000;
       },
       "異常（既知の値）",
       {"2回目の計算で異常が見つかりました。",
        "既知の値との照合：計算結果が既知の円周率と一致しません。"}},
      {"the transform table in run 2",
       [](int run, int loop, RunState* s) {
         if (run == 2 && loop == 2) s->trig_table[2] *= 1 + 1e-10;
       },
       "異常（丸め誤差、既知の値）",
       {"2回目の計算で異常が見つかりました。", "丸め誤差の検査：2回目のル－プで誤差",
        "既知の値との照合：計算結果が既知の円周率と一致しません。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_.lines.clear();
    StressHooks hooks;
    hooks.new_y = c.fault;
    EXPECT_EQ(Stress(0, 5, 0, hooks), StressEnd::kFailed);
    ASSERT_EQ(window_.lines.size(), 3 + c.checks.size() + 1);
    RunLine(window_.lines[1], 1, "正常");
    const double distance = RunLine(window_.lines[2], 2, c.verdict);
    EXPECT_EQ(distance > kRoundoffLimit, c.checks.size() == 3);
    for (std::size_t i = 0; i < c.checks.size(); ++i) {
      EXPECT_EQ(window_.lines[3 + i].rfind(c.checks[i], 0), 0u) << window_.lines[3 + i];
    }
    EXPECT_EQ(window_.lines.back(), "計算回数=2 失敗=1 最速=0.100秒 中央値=0.100秒");
    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_TRUE(DirectoryEmpty());
  }
}

TEST_F(StressTest, InterruptionEndsWithTheSummaryOfTheFinishedRuns) {
  // The user interrupts during the first loop of run 3.
  bool asked = false;
  StressHooks hooks;
  hooks.new_y = [&](int run, int, RunState*) { asked = asked || run == 3; };
  hooks.interrupted = [&] { return asked; };
  EXPECT_EQ(Stress(0, 0, 0, hooks), StressEnd::kInterrupted);
  ASSERT_EQ(window_.lines.size(), 5u);
  EXPECT_EQ(window_.lines[3], "中断しました。");
  EXPECT_EQ(window_.lines[4], "計算回数=2 失敗=0 最速=0.100秒 中央値=0.100秒");
  EXPECT_TRUE(DirectoryEmpty());
}

TEST_F(StressTest, MinutesLimitTheRunsStarted) {
  // Every clock reading 25 s later: the first run takes 25 s, and before the
  // second a minute has passed.
  EXPECT_EQ(Stress(0, 0, 1, StressHooks{}, 25000), StressEnd::kPassed);
  ASSERT_EQ(window_.lines.size(), 3u);
  EXPECT_EQ(window_.lines[2], "計算回数=1 失敗=0 最速=25.000秒 中央値=25.000秒");
}

TEST_F(StressTest, RefusesWithoutAChoice) {
  EXPECT_EQ(Stress(-1, 1, 0, StressHooks{}), StressEnd::kRefused);
  EXPECT_TRUE(window_.lines.empty());
  ASSERT_EQ(window_.boxes.size(), 1u);
  EXPECT_EQ(window_.boxes[0].first, "桁数を設定してください。");
  EXPECT_TRUE(DirectoryEmpty());
}

}  // namespace

}  // namespace tesmora
