// One checked computation, the part that Compute and stress share: the
// quartic iteration on the buffers of a planned run, then the check of the
// digits it found, and what the run reports.  Compute checks the digits by
// writing its files (their digest is read back from the disk); stress by
// their digest in memory, run after run on the same buffers.
#ifndef TESMORA_APP_CHECKED_RUN_H_
#define TESMORA_APP_CHECKED_RUN_H_

#include <functional>

#include "app/run_report.h"
#include "run/iteration_hook.h"
#include "run/plan.h"

namespace tesmora {

class Window;
struct Platform;

// Checks the digits of pi in state->T against the known ones and returns the
// verdict: kNotMade when the check could not be made (the digits could not
// be written and read back).
using DigitsCheck = std::function<CheckVerdict(RunState* state)>;

struct CheckedRun {
  IterationEnd end = IterationEnd::kStopped;
  RunReport report;  // report.finished unless the iteration was stopped
};

// Requires state as PlanRun left it (every buffer held, the start time set,
// the FFT tables marked as not built) and the run's context bound
// (ContextBinding) on this thread.  Runs the iteration with hooks on window,
// reads the monotonic clock at the end of the arithmetic into
// state->elapsed_ms, and, when pi is there, calls check_digits, which may
// read the clock anew (the output does).  The report gives the threads of
// the bound pool and the bound level; its run is 1.
CheckedRun RunCheckedComputation(Window& window, const Platform& platform, RunState* state,
                                 const IterationHooks& hooks, const DigitsCheck& check_digits);

}  // namespace tesmora

#endif  // TESMORA_APP_CHECKED_RUN_H_
