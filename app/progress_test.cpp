// The progress of a run on a fixed clock: the fraction and the time left at
// each step, the time left unknown until the first loop has ended, and the
// status lines made from it.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run/plan.h"

namespace tesmora {

namespace {

// The parts of a Compute run with 10 loops, in loops: the initial values,
// the loops, the final reciprocal and the output.
constexpr double kInitial = 0.45, kReciprocal = 0.25, kOutput = 0.30;
constexpr double kTotal = kInitial + 10 + kReciprocal + kOutput;

// Milliseconds rounded to the nearest.
std::int64_t Ms(double ms) { return static_cast<std::int64_t>(ms + 0.5); }

RunState PlannedRun(int loops, std::int64_t start_ms) {
  RunState state;
  state.loops_shown = loops;
  state.start_ms = start_ms;
  return state;
}

TEST(RunProgressTest, FractionAndTimeLeftAtEachStep) {
  RunProgress progress;
  const RunState state = PlannedRun(10, 1000);
  EXPECT_FALSE(progress.At(500).started);

  // What happens at a moment (a step that ends, or none), and what a
  // reading then shows.
  struct Case {
    const char* what;
    bool step;
    IterationStep kind;
    int loop;
    std::int64_t at_ms;
    double fraction;
    bool left_known;
    std::int64_t left_ms;
  };
  const Case cases[] = {
      {"the start", true, IterationStep::kStart, 0, 1000, 0.0, false, 0},
      {"during the initial values", false, {}, 0, 1200, 0.0, false, 0},
      {"initial values done", true, IterationStep::kInitialValues, 0, 1300, kInitial / kTotal,
       false, 0},
      {"during the first loop: still estimating", false, {}, 0, 2000, kInitial / kTotal, false, 0},
      // The first loop took 1000 ms: the rest is counted in it.
      {"first loop done", true, IterationStep::kLoop, 1, 2300, (kInitial + 1) / kTotal, true,
       Ms((kTotal - kInitial - 1) * 1000)},
      {"half of the second loop", false, {}, 0, 2800, (kInitial + 1.5) / kTotal, true,
       Ms((kTotal - kInitial - 1.5) * 1000)},
      // The mean loop is now 1100 ms.
      {"second loop done", true, IterationStep::kLoop, 2, 3500, (kInitial + 2) / kTotal, true,
       Ms((kTotal - kInitial - 2) * 1100)},
      // A loop that takes longer than predicted waits at its end.
      {"a slow third loop", false, {}, 0, 9500, (kInitial + 3) / kTotal, true,
       Ms((kTotal - kInitial - 3) * 1100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.step) progress.StepDone(c.kind, c.loop, state, c.at_ms);
    const ProgressView view = progress.At(c.at_ms);
    EXPECT_TRUE(view.started);
    EXPECT_FALSE(view.ended);
    EXPECT_NEAR(view.fraction, c.fraction, 1e-9);
    EXPECT_EQ(view.elapsed_ms, c.at_ms - 1000);
    EXPECT_EQ(view.left_known, c.left_known);
    if (c.left_known) {
      EXPECT_EQ(view.left_ms, c.left_ms);
    }
  }
}

TEST(RunProgressTest, CountsTheReciprocalAndTheOutput) {
  RunProgress progress;
  const RunState state = PlannedRun(10, 0);
  progress.StepDone(IterationStep::kStart, 0, state, 0);
  progress.StepDone(IterationStep::kInitialValues, 0, state, 300);
  for (int loop = 1; loop <= 10; ++loop) {
    progress.StepDone(IterationStep::kLoop, loop, state, 300 + 1000 * loop);
  }
  // After the last loop the reciprocal and the output are left.
  ProgressView view = progress.At(10300);
  EXPECT_NEAR(view.fraction, (kInitial + 10) / kTotal, 1e-9);
  EXPECT_EQ(view.left_ms, Ms((kReciprocal + kOutput) * 1000));
  progress.StepDone(IterationStep::kReciprocal, 0, state, 10550);
  view = progress.At(10550);
  EXPECT_NEAR(view.fraction, (kTotal - kOutput) / kTotal, 1e-9);
  EXPECT_EQ(view.left_ms, Ms(kOutput * 1000));
  // The output: the bar moves on and never passes its end before the run does.
  EXPECT_NEAR(progress.At(10650).fraction, (kTotal - kOutput + 0.1) / kTotal, 1e-9);
  EXPECT_NEAR(progress.At(60000).fraction, 0.99, 1e-9);
  EXPECT_EQ(progress.At(60000).left_ms, 0);
  progress.End(61000, true);
  view = progress.At(99000);
  EXPECT_TRUE(view.ended);
  EXPECT_EQ(view.fraction, 1.0);
  EXPECT_TRUE(view.left_known);
  EXPECT_EQ(view.left_ms, 0);
  EXPECT_EQ(view.elapsed_ms, 61000);  // the clock stops at the end
}

TEST(RunProgressTest, ARunCutShortStaysWhereItWas) {
  RunProgress progress;
  const RunState state = PlannedRun(4, 100);
  progress.StepDone(IterationStep::kStart, 0, state, 100);
  progress.StepDone(IterationStep::kInitialValues, 0, state, 200);
  progress.StepDone(IterationStep::kLoop, 1, state, 500);
  progress.End(650, false);
  // Steps after the end change nothing.
  progress.StepDone(IterationStep::kLoop, 2, state, 700);
  const ProgressView view = progress.At(5000);
  EXPECT_TRUE(view.ended);
  EXPECT_NEAR(view.fraction, (kInitial + 1) / (kInitial + 4 + kReciprocal + kOutput), 1e-9);
  EXPECT_FALSE(view.left_known);
  EXPECT_EQ(view.elapsed_ms, 550);
  progress.Reset();
  EXPECT_FALSE(progress.At(5000).started);
}

TEST(RunProgressTest, MoreLoopsThanPlannedStayAtTheLoopsEnd) {
  RunProgress progress(AfterArithmetic::kCheck);
  const RunState state = PlannedRun(2, 0);
  progress.StepDone(IterationStep::kStart, 0, state, 0);
  progress.StepDone(IterationStep::kInitialValues, 0, state, 0);
  progress.StepDone(IterationStep::kLoop, 1, state, 100);
  progress.StepDone(IterationStep::kLoop, 2, state, 200);
  const double at_loops_end = progress.At(200).fraction;
  progress.StepDone(IterationStep::kLoop, 3, state, 300);
  EXPECT_EQ(progress.At(300).fraction, at_loops_end);
  EXPECT_LE(progress.At(300).fraction, 1.0);
}

TEST(RunProgressTest, StatusLines) {
  ProgressView view;
  view.started = true;
  view.fraction = 0.25;
  view.elapsed_ms = 5999;
  EXPECT_EQ(ComputeStatus(view, 8), "[##......]  25%  経過 0:00:05  残り 見積もり中…");
  view.left_known = true;
  view.left_ms = 3 * 3600000 + 62000;
  EXPECT_EQ(ComputeStatus(view, 8), "[##......]  25%  経過 0:00:05  残り 3:01:02");
  view.fraction = 1.0;
  view.left_ms = 0;
  EXPECT_EQ(ComputeStatus(view, 4), "[####] 100%  経過 0:00:05  残り 0:00:00");

  const struct {
    StressStanding standing;
    const char* line;
  } cases[] = {
      {{1, 20, -1, false, 0, 0}, "[#...]  25%  1回目  残り20回  最速 -秒  前回 -秒"},
      {{3, 20, -1, true, 683, 1702}, "[#...]  25%  3回目  残り18回  最速 0.683秒  前回 1.702秒"},
      {{7, 0, 95000, true, 683, 690}, "[#...]  25%  7回目  残り 0:01:35  最速 0.683秒  前回 0.690秒"},
      {{12, 0, -1, true, 683, 690}, "[#...]  25%  12回目  最速 0.683秒  前回 0.690秒"},
  };
  view.fraction = 0.25;
  for (const auto& c : cases) EXPECT_EQ(StressStatus(view, c.standing, 4), c.line);
}

// The label beside a window's bar through a run: empty before any, the time
// left estimated while planning and until the first loop ends, then counted;
// a run cut short keeps only how long it ran, a run that ended whole shows
// nothing left.
TEST(RunProgressTest, WindowLabelThroughARun) {
  RunProgress progress;
  EXPECT_EQ(ProgressLabelText(progress.At(0), false), "");
  EXPECT_EQ(ProgressLabelText(progress.At(0), true), "経過 0:00:00  残り 見積もり中…");

  const RunState state = PlannedRun(2, 1000);
  progress.StepDone(IterationStep::kStart, 0, state, 1000);
  EXPECT_EQ(ProgressLabelText(progress.At(6999), true), "経過 0:00:05  残り 見積もり中…");
  progress.StepDone(IterationStep::kInitialValues, 0, state, 1450);
  progress.StepDone(IterationStep::kLoop, 1, state, 2450);
  // A loop took 1 s: another, the reciprocal and the output are 1.55 s left.
  EXPECT_EQ(ProgressLabelText(progress.At(2450), true), "経過 0:00:01  残り 0:00:01");
  // The same reading once the command is over: the label stays.
  EXPECT_EQ(ProgressLabelText(progress.At(2450), false), "経過 0:00:01  残り 0:00:01");

  progress.End(4000, true);
  EXPECT_EQ(ProgressLabelText(progress.At(9000), false), "経過 0:00:03  残り 0:00:00");

  RunProgress cut;
  cut.StepDone(IterationStep::kStart, 0, state, 1000);
  cut.End(62500, false);
  EXPECT_EQ(ProgressLabelText(cut.At(90000), false), "経過 0:01:01");
}

TEST(RunProgressTest, Clock) {
  EXPECT_EQ(ClockText(0), "0:00:00");
  EXPECT_EQ(ClockText(999), "0:00:00");
  EXPECT_EQ(ClockText(3661000), "1:01:01");
  EXPECT_EQ(ClockText(-5), "0:00:00");
  EXPECT_EQ(BarText(-1, 3), "[...]");
  EXPECT_EQ(BarText(2, 3), "[###]");
}

// A window's view of stress: the run under way is numbered once a run has
// ended, the fastest and latest follow the ended runs, the chart holds them in
// order, and a new start forgets them.
TEST(StressWatchTest, FollowsTheRunsAndForgetsThemOnANewStart) {
  StressWatch watch;
  watch.Start(16384);
  watch.RunStarts();
  EXPECT_EQ(watch.StandingText(), "1回目  最速 -秒  前回 -秒");
  watch.RunEnded(1702);
  EXPECT_EQ(watch.StandingText(), "1回目  最速 1.702秒  前回 1.702秒");
  watch.RunStarts();
  watch.RunEnded(683);
  watch.RunStarts();
  watch.RunEnded(690);
  watch.RunStarts();
  EXPECT_EQ(watch.StandingText(), "4回目  最速 0.683秒  前回 0.690秒");
  const Chart chart = watch.TimesChart();
  ASSERT_EQ(chart.points.size(), 3u);
  EXPECT_EQ(chart.points[0].ms, 1702);
  EXPECT_EQ(chart.points[2].ms, 690);
  EXPECT_EQ(chart.fastest, 1u);
  EXPECT_NE(chart.title.find("16384"), std::string::npos);

  watch.Start(32768);
  watch.RunStarts();
  EXPECT_EQ(watch.StandingText(), "1回目  最速 -秒  前回 -秒");
  EXPECT_TRUE(watch.TimesChart().points.empty());
  EXPECT_NE(watch.TimesChart().title.find("32768"), std::string::npos);
}

}  // namespace

}  // namespace tesmora
