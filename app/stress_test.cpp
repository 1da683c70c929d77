// The stress command: its lines, its ends (runs, minutes, a failure, an
// interruption, a refusal) and that it leaves the directory as it was.
#include "app/stress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cpu/parallel.h"
#include "host/test_window.h"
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
  StressEnd Stress(int choice, std::int64_t runs, double minutes, const StressHooks& hooks,
                   std::int64_t step_ms = 100, SimdLevel level = DetectedSimdLevel()) {
    StressOptions options;
    options.choice = choice;
    options.threads = 2;
    options.runs = runs;
    options.minutes = minutes;
    options.level = level;
    return RunStress(window_, SteppingMachine(step_ms), options, hooks, &summary_);
  }
  TestWindow window_;
  StressSummary summary_;
};

TEST_F(StressTest, RunsTheCountAndSummarises) {
  std::vector<RunReport> reports;
  StressHooks hooks;
  hooks.finished_run = [&](const RunReport& report) { reports.push_back(report); };
  EXPECT_EQ(Stress(0, 3, 0, hooks), StressEnd::kPassed);
  ASSERT_EQ(window_.lines.size(), 5u);
  EXPECT_EQ(window_.lines[0],
            "負荷試験：円周率16384桁の計算を繰り返します。スレッド数=2 ベクトル命令=" +
                std::string(SimdLevelName(DetectedSimdLevel())) +
                " CPU=Test CPU 9000");
  for (int run = 1; run <= 3; ++run) {
    // The two readings of a run are 100 ms apart.
    const double distance = RunLine(window_.lines[run], run, "正常");
    EXPECT_GT(distance, 0.0);
    EXPECT_LT(distance, kRoundoffLimit);
  }
  // Eight clock readings: the start, two per run, the end.
  EXPECT_EQ(window_.lines[4],
            "計算回数=3 失敗=0 最速=0.100秒 中央値=0.100秒 最遅=0.100秒 ばらつき=0.0% 合計=0.700秒");
  EXPECT_TRUE(window_.boxes.empty());
  EXPECT_TRUE(DirectoryEmpty());  // no pi.dat, pi.log or kiroku.dat

  ASSERT_EQ(reports.size(), 3u);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const RunReport& r = reports[i];
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.run, i + 1);
    EXPECT_EQ(r.choice, 0);
    EXPECT_EQ(r.digits, 16384);
    EXPECT_EQ(r.threads, 2);
    EXPECT_EQ(r.level, DetectedSimdLevel());
    EXPECT_GT(r.start_time, i == 0 ? 999 : reports[i - 1].start_time);  // a reading each run
    EXPECT_EQ(r.elapsed_ms, 100);
    EXPECT_EQ(r.roundoff, CheckVerdict::kPassed);
    EXPECT_EQ(r.known_digits, CheckVerdict::kPassed);
    EXPECT_NEAR(r.roundoff_peak, RunLine(window_.lines[i + 1], static_cast<int>(i) + 1, "正常"),
                1e-6);
  }
  EXPECT_EQ(summary_.runs, 3u);
  EXPECT_EQ(summary_.failures, 0u);
  EXPECT_FALSE(summary_.interrupted);
  EXPECT_EQ(summary_.digits, 16384);
  EXPECT_EQ(summary_.threads, 2);
  EXPECT_EQ(summary_.fastest_ms, 100);
  EXPECT_EQ(summary_.median_ms, 100);
  EXPECT_EQ(summary_.slowest_ms, 100);
  EXPECT_EQ(summary_.mean_ms, 100);
  EXPECT_EQ(summary_.spread, 0.0);
  EXPECT_EQ(summary_.total_ms, 700);
}

TEST_F(StressTest, LevelIsTheOneAsked) {
  EXPECT_EQ(Stress(0, 1, 0, StressHooks{}, 100, SimdLevel::kPlain), StressEnd::kPassed);
  ASSERT_EQ(window_.lines.size(), 3u);
  EXPECT_NE(window_.lines[0].find("スレッド数=2 ベクトル命令=plain CPU="), std::string::npos)
      << window_.lines[0];
  EXPECT_EQ(summary_.level, SimdLevel::kPlain);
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
    std::vector<RunReport> reports;
    StressHooks hooks;
    hooks.new_y = c.fault;
    hooks.finished_run = [&](const RunReport& report) { reports.push_back(report); };
    EXPECT_EQ(Stress(0, 5, 0, hooks), StressEnd::kFailed);
    ASSERT_EQ(window_.lines.size(), 3 + c.checks.size() + 1);
    RunLine(window_.lines[1], 1, "正常");
    const double distance = RunLine(window_.lines[2], 2, c.verdict);
    EXPECT_EQ(distance > kRoundoffLimit, c.checks.size() == 3);
    for (std::size_t i = 0; i < c.checks.size(); ++i) {
      EXPECT_EQ(window_.lines[3 + i].rfind(c.checks[i], 0), 0u) << window_.lines[3 + i];
    }
    EXPECT_EQ(window_.lines.back(),
              "計算回数=2 失敗=1 最速=0.100秒 中央値=0.100秒 最遅=0.100秒 ばらつき=0.0% 合計=0.500秒");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].passed());
    EXPECT_FALSE(reports[1].passed());
    EXPECT_EQ(reports[1].roundoff,
              c.checks.size() == 3 ? CheckVerdict::kFailed : CheckVerdict::kPassed);
    EXPECT_EQ(reports[1].known_digits, CheckVerdict::kFailed);
    EXPECT_EQ(summary_.failures, 1u);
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
  // The total time includes the run cut short.
  EXPECT_EQ(window_.lines[4],
            "計算回数=2 失敗=0 最速=0.100秒 中央値=0.100秒 最遅=0.100秒 ばらつき=0.0% 合計=0.700秒");
  EXPECT_TRUE(summary_.interrupted);
  EXPECT_TRUE(DirectoryEmpty());
}

// Ctrl-C after the last loop of the last run (during its checks): the run is
// counted, but the command ends as interrupted all the same.  A run limit
// far beyond any memory reserves nothing up front.
TEST_F(StressTest, InterruptionDuringTheLastRunIsNotLost) {
  for (const std::int64_t runs : {std::int64_t{2}, std::int64_t{1000000000000000}}) {
    SCOPED_TRACE(runs);
    window_.lines.clear();
    bool asked = false;
    StressHooks hooks;
    hooks.finished_run = [&](const RunReport& report) { asked = asked || report.run == 2; };
    hooks.interrupted = [&] { return asked; };
    EXPECT_EQ(Stress(0, runs, 0, hooks), StressEnd::kInterrupted);
    ASSERT_EQ(window_.lines.size(), 5u);
    EXPECT_EQ(window_.lines[3], "中断しました。");
    EXPECT_EQ(window_.lines[4].rfind("計算回数=2 失敗=0 ", 0), 0u) << window_.lines[4];
    EXPECT_EQ(summary_.runs, 2u);
  }
}

TEST_F(StressTest, MinutesLimitTheRunsStarted) {
  // Every clock reading 25 s later: the first run takes 25 s, and before the
  // second a minute has passed.
  EXPECT_EQ(Stress(0, 0, 1, StressHooks{}, 25000), StressEnd::kPassed);
  ASSERT_EQ(window_.lines.size(), 3u);
  EXPECT_EQ(window_.lines[2],
            "計算回数=1 失敗=0 最速=25.000秒 中央値=25.000秒 最遅=25.000秒 ばらつき=0.0% 合計=125.000秒");
  // Readings 10 s apart: the runs start 10 s and 50 s after the start, and
  // the next would start after 70 s.  Half a minute allows the first only.
  for (const auto& [minutes, runs] : {std::pair{0.5, 1u}, std::pair{1.0, 2u}}) {
    EXPECT_EQ(Stress(0, 0, minutes, StressHooks{}, 10000), StressEnd::kPassed);
    EXPECT_EQ(summary_.runs, runs) << minutes;
  }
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
