/*
 * Runs the iteration, times it, lets the caller's callback check the digits if pi came out, then
 * copies the outcome from the run state and the bound context into the report.
 */
#include "app/checked_run.h"

#include "cpu/context.h"
#include "cpu/pool.h"
#include "host/platform.h"
#include "run/iteration_hook.h"
#include "run/plan.h"

namespace tesmora {

CheckedRun RunCheckedComputation(Window& window, const Platform& platform, RunState* state,
                                 const IterationHooks& hooks, const DigitsCheck& check_digits) {
  CheckedRun result;
  result.end = RunIterationWithHooks(window, platform, state, hooks);
  // The time of the arithmetic alone: the check that follows is not part of it.
  state->elapsed_ms = platform.monotonic_ms() - state->start_ms;
  // A stopped run keeps the default report, with finished false, although state->elapsed_ms is
  // already set.
  if (result.end == IterationEnd::kStopped) return result;
  const CheckVerdict digits =
      result.end == IterationEnd::kPi ? check_digits(state) : CheckVerdict::kNotMade;

  const ArithmeticContext& context = CurrentContext();
  RunReport& report = result.report;
  report.finished = true;
  report.choice = state->choice;
  report.digits = state->digits;
  report.threads = context.pool != nullptr ? context.pool->created() : 1;
  report.level = context.level;
  report.start_time = state->start_time;
  // Must be read after check_digits, which may replace the time: if it stores 4321, the report
  // gives 4321, not the arithmetic's time.
  report.elapsed_ms = state->elapsed_ms;
  report.roundoff = state->roundoff_stage.empty() ? CheckVerdict::kPassed : CheckVerdict::kFailed;
  report.known_digits = digits;
  report.roundoff_peak = state->roundoff_peak;
  return result;
}

}  // namespace tesmora
