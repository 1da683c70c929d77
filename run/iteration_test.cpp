#include "run/iteration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "host/test_window.h"
#include "run/iteration_hook.h"
#include "run/plan.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

// "%4d時間 %02d分 %02d秒  " and what, for e seconds.
std::string Progress(int e, const std::string& what) {
  char head[64];
  std::snprintf(head, sizeof head, "%4d時間 %02d分 %02d秒  ", e / 3600, e % 3600 / 60, e % 60);
  return head + what;
}

std::string LoopText(int k) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d回目のル－プを終了しました。", k);
  return text;
}

// The monotonic clock: the start reads 7000 ms, the initial values end
// 10.999 s later, and loop k ends 3725.999 k seconds after the start.
std::int64_t MsReading(int i) { return 7000 + (i == 0 ? 0 : i == 1 ? 10999 : 3725000 * (i - 1) + 999); }

// A machine whose wall clock disagrees with its monotonic clock: it jumps a
// day at every reading, so a line that counted wall-clock seconds would show it.
Platform Machine() {
  Platform p = FixedMachine([](int i) { return 1000 + 86400 * std::int64_t{i}; });
  p.monotonic_ms = [calls = 0]() mutable { return MsReading(calls++); };
  return p;
}

class IterationTest : public InTempDirTest {
 protected:
  void Plan(int choice) {
    window_.choice = choice;
    ASSERT_TRUE(PlanRun(window_, platform_, &state_));
  }

  TestWindow window_;
  Platform platform_ = Machine();
  RunState state_;
};

// The step hook hears of each step in order, after the step's progress line,
// with the planned loop count and the start already in the state; a run that
// is stopped ends at the loop where it stopped.
TEST_F(IterationTest, TellsEachStepAfterItsLine) {
  Plan(0);
  std::vector<std::string> steps;
  IterationHooks hooks;
  hooks.step_done = [&](IterationStep step, int loop, const RunState& s) {
    EXPECT_EQ(s.loops_shown, 7);
    EXPECT_EQ(s.start_ms, state_.start_ms);
    const char* names[] = {"start", "initial", "loop", "reciprocal"};
    char text[64];
    if (step == IterationStep::kLoop) {
      std::snprintf(text, sizeof text, "loop %d after %zu lines", loop, window_.lines.size());
    } else {
      std::snprintf(text, sizeof text, "%s after %zu lines", names[static_cast<int>(step)],
                    window_.lines.size());
    }
    steps.push_back(text);
  };
  ASSERT_EQ(RunIterationWithHooks(window_, platform_, &state_, hooks), IterationEnd::kPi);
  std::vector<std::string> expected = {"start after 3 lines", "initial after 4 lines"};
  for (int k = 1; k <= 7; ++k) {
    expected.push_back("loop " + std::to_string(k) + " after " + std::to_string(4 + k) + " lines");
  }
  expected.push_back("reciprocal after 11 lines");
  EXPECT_EQ(steps, expected);

  steps.clear();
  window_.lines.clear();
  hooks.stop = [&] { return steps.size() == 3; };  // after the first loop
  ASSERT_EQ(RunIterationWithHooks(window_, platform_, &state_, hooks), IterationEnd::kStopped);
  EXPECT_EQ(steps, (std::vector<std::string>{"start after 0 lines", "initial after 1 lines",
                                             "loop 1 after 2 lines"}));
}

TEST_F(IterationTest, ProgressLinesAndCorrectionExponentsOfChoiceZero) {
  Plan(0);
  std::vector<int> exponents;
  ASSERT_TRUE(RunIterationWithHook(window_, platform_, &state_,
                                   [&](int loop, RunState* s) {
                                     EXPECT_EQ(loop, static_cast<int>(exponents.size()) + 1);
                                     exponents.push_back(s->Y[1]);
                                   }));
  ASSERT_EQ(window_.lines.size(), 3u + 1 + 7);
  EXPECT_EQ(window_.lines[3], Progress(10, "初期値の計算を終了しました。"));
  EXPECT_EQ(window_.lines[4], "   1時間 02分 05秒   1回目のル－プを終了しました。");
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(window_.lines[3 + k], Progress(3725 * k, LoopText(k)));
  }
  EXPECT_TRUE(window_.boxes.empty());
  // y_k shrinks about fourfold in exponent; y7 lies beyond the precision.
  ASSERT_EQ(exponents.size(), 7u);
  const std::vector<int> first_six(exponents.begin(), exponents.begin() + 6);
  EXPECT_EQ(first_six, (std::vector<int>{-1, -3, -11, -44, -175, -699}));
  EXPECT_LE(exponents[6], -4098 / 4);
  // pi in T, every buffer still held for the output.
  EXPECT_EQ(state_.T[0], 1);
  EXPECT_EQ(state_.T[1], 0);
  EXPECT_EQ(state_.T[2], 3);
  EXPECT_EQ(state_.T[3], 1415);
  EXPECT_EQ(state_.T[4], 9265);
  EXPECT_TRUE(state_.SampleC && state_.W2 && state_.index_table);
}

// A caller that shows no progress (stress) gets no line, and its clock is
// read only by the planning.
TEST_F(IterationTest, WithoutProgressLinesTheClockIsNotRead) {
  int readings = 0;
  platform_.monotonic_ms = [&readings] { return std::int64_t{1000} * ++readings; };
  Plan(0);
  IterationHooks hooks;
  hooks.progress_lines = false;
  EXPECT_EQ(RunIterationWithHooks(window_, platform_, &state_, hooks), IterationEnd::kPi);
  EXPECT_EQ(window_.lines.size(), 3u);
  EXPECT_EQ(readings, 1);
  EXPECT_TRUE(window_.boxes.empty());
}

TEST_F(IterationTest, ConvergenceFailures) {
  struct Case {
    const char* name;
    int choice;
    NewYHook hook;
    std::size_t loops_done;
  };
  const Case cases[] = {
      {"exponent of y rises in loop 3", 0,
       [](int loop, RunState* s) {
         if (loop == 3) s->Y[1] = -2;
       },
       2},
      {"product vanishes in loop 2", 0, nullptr, 1},
      {"y stays put until the loop count reaches b", 0,
       [](int, RunState* s) {
         BigZero(s->n, kRadix, s->Y);
         s->Y[0] = 1;
         s->Y[1] = -1;
         s->Y[2] = 37;
       },
       11},
      {"the multiplier would pass what BigMulInt takes after loop 19", 0,
       [](int, RunState* s) {
         s->b = 28;  // as for the largest choice
         BigZero(s->n, kRadix, s->Y);
         s->Y[0] = 1;
         s->Y[1] = -1;
         s->Y[2] = 37;
       },
       18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_ = TestWindow();
    state_ = RunState();
    platform_ = Machine();
    Plan(c.choice);
    IterationHooks hooks{c.hook, nullptr, nullptr};
    if (!c.hook) {
      // a_1 zeroed once the first loop has ended, so that the second loop's
      // product by it vanishes.
      hooks.step_done = [](IterationStep step, int loop, const RunState& s) {
        if (step == IterationStep::kLoop && loop == 1) BigZero(s.n, kRadix, s.A);
      };
    }
    EXPECT_EQ(RunIterationWithHooks(window_, platform_, &state_, hooks), IterationEnd::kNoConvergence);
    ASSERT_EQ(window_.boxes.size(), 1u);
    EXPECT_EQ(window_.boxes[0].first, "計算結果が収束しませんでした。");
    EXPECT_EQ(window_.boxes[0].second, BoxKind::kWarning);
    ASSERT_EQ(window_.lines.size(), 3u + 1 + c.loops_done);
    EXPECT_EQ(window_.lines.back(),
              c.loops_done == 0 ? Progress(10, "初期値の計算を終了しました。")
                                : Progress(3725 * static_cast<int>(c.loops_done),
                                           LoopText(static_cast<int>(c.loops_done))));
    EXPECT_FALSE(state_.A || state_.T || state_.W1 || state_.SampleA || state_.SampleC ||
                 state_.index_table || state_.trig_table);
    EXPECT_TRUE(DirectoryEmpty());
  }
}

}  // namespace

}  // namespace tesmora
