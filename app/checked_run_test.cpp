// One checked computation: what it reports after pi, after an iteration that
// does not converge and after a stop, and when it checks the digits.
#include "app/checked_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bignum/bignum.h"
#include "cpu/context.h"
#include "cpu/pool.h"
#include "host/test_window.h"
#include "run/digest.h"
#include "run/plan.h"
#include "run/self_check.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

// A machine whose monotonic clock moves 100 ms at every reading; *last
// holds the latest reading.
Platform SteppingMachine(std::shared_ptr<std::int64_t> last) {
  Platform p = FixedMachine([](int i) { return 5000 + i; });
  p.monotonic_ms = [last] { return *last += 100; };
  return p;
}

// A run's window, clock and state, and how often its digits were checked.
struct Bench {
  TestWindow window{0};
  std::shared_ptr<std::int64_t> clock = std::make_shared<std::int64_t>(0);
  Platform platform = SteppingMachine(clock);
  RunState state;
  int checks = 0;  // calls of the digits check

  // A check that only counts its calls.
  DigitsCheck Counted() {
    return [this](RunState*) {
      ++checks;
      return CheckVerdict::kPassed;
    };
  }
};

TEST(CheckedRunTest, ChecksTheDigitsOfPiAndReportsTheRun) {
  struct Case {
    int threads;
    SimdLevel level;
    bool rewrite_time;  // the check reads the clock anew, as the output does
  };
  const Case cases[] = {
      {1, SimdLevel::kPlain, false},
      {2, DetectedSimdLevel(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    Bench r;
    ASSERT_TRUE(PlanRun(r.window, r.platform, &r.state));
    std::unique_ptr<WorkPool> pool;
    if (c.threads > 1) pool = std::make_unique<WorkPool>(c.threads);
    const ContextBinding bind({c.level, pool.get()});
    std::int64_t end_of_arithmetic = 0;
    std::string laid_out;
    std::unique_ptr<char[]> text(new char[TextBytes(r.state.n)]);
    const CheckedRun run =
        RunCheckedComputation(r.window, r.platform, &r.state, IterationHooks{}, [&](RunState* s) {
          ++r.checks;
          end_of_arithmetic = *r.clock;
          EXPECT_EQ(s->elapsed_ms, end_of_arithmetic - s->start_ms);
          if (c.rewrite_time) s->elapsed_ms = 4321;
          // pi is in T when the check comes.
          return ResultDigest(s, text.get(), &laid_out) == KnownPiDatDigest(0) ? CheckVerdict::kPassed
                                                                               : CheckVerdict::kFailed;
        });
    EXPECT_EQ(run.end, IterationEnd::kPi);
    EXPECT_EQ(r.checks, 1);
    const RunReport& report = run.report;
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.run, 1u);
    EXPECT_EQ(report.choice, 0);
    EXPECT_EQ(report.digits, 16384);
    EXPECT_EQ(report.threads, pool ? pool->created() : 1);
    EXPECT_EQ(report.level, CurrentContext().level);
    EXPECT_EQ(report.start_time, r.state.start_time);
    EXPECT_EQ(report.elapsed_ms, c.rewrite_time ? 4321 : end_of_arithmetic - r.state.start_ms);
    EXPECT_EQ(report.roundoff, CheckVerdict::kPassed);
    EXPECT_EQ(report.known_digits, CheckVerdict::kPassed);
    EXPECT_GT(report.roundoff_peak, 0.0);
    EXPECT_EQ(report.roundoff_peak, r.state.roundoff_peak);
    EXPECT_TRUE(report.passed());
    // The plan's three lines, the initial values' and the seven loops'.
    EXPECT_EQ(r.window.lines.size(), 3u + 1 + 7);
    EXPECT_TRUE(r.window.boxes.empty());
  }
}

// Without pi there are no digits to check: the run reports its round-off
// verdict and its time, and the warning box comes only where it is asked for.
TEST(CheckedRunTest, ARunThatDoesNotConvergeChecksNoDigits) {
  for (const bool box : {true, false}) {
    SCOPED_TRACE(box);
    Bench r;
    ASSERT_TRUE(PlanRun(r.window, r.platform, &r.state));
    const ContextBinding bind({DetectedSimdLevel(), nullptr});
    IterationHooks hooks;
    hooks.new_y = [](int loop, RunState* s) {
      if (loop == 3) s->Y[1] = -2;  // y's exponent rises: no convergence
    };
    hooks.failure_box = box;
    const CheckedRun run = RunCheckedComputation(r.window, r.platform, &r.state, hooks, r.Counted());
    EXPECT_EQ(run.end, IterationEnd::kNoConvergence);
    EXPECT_EQ(r.checks, 0);
    EXPECT_TRUE(run.report.finished);
    EXPECT_EQ(run.report.roundoff, CheckVerdict::kPassed);
    EXPECT_EQ(run.report.known_digits, CheckVerdict::kNotMade);
    EXPECT_FALSE(run.report.passed());
    EXPECT_EQ(run.report.elapsed_ms, *r.clock - r.state.start_ms);
    EXPECT_EQ(r.window.boxes.size(), box ? 1u : 0u);
    if (box) {
      EXPECT_EQ(r.window.boxes[0].first, NoConvergenceLine());
    }
    EXPECT_EQ(r.state.A, nullptr);  // the iteration gave its buffers back
  }
}

TEST(CheckedRunTest, AStoppedRunIsNotFinishedAndChecksNothing) {
  Bench r;
  ASSERT_TRUE(PlanRun(r.window, r.platform, &r.state));
  const ContextBinding bind({DetectedSimdLevel(), nullptr});
  IterationHooks hooks;
  hooks.stop = [] { return true; };  // after the first loop
  const CheckedRun run = RunCheckedComputation(r.window, r.platform, &r.state, hooks, r.Counted());
  EXPECT_EQ(run.end, IterationEnd::kStopped);
  EXPECT_EQ(r.checks, 0);
  EXPECT_FALSE(run.report.finished);
  EXPECT_NE(r.state.A, nullptr);  // the buffers stay for the caller
  EXPECT_TRUE(r.window.boxes.empty());
}

}  // namespace

}  // namespace tesmora
