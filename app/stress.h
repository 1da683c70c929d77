// The stress command: the computation of one digit count again and again on
// every core, each run checked as a Compute run checks itself (round-off
// watch, known digest), until a number of runs, a number of minutes, the
// first failure or an interruption.  It writes no file.
#ifndef TESMORA_APP_STRESS_H_
#define TESMORA_APP_STRESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "cpu/simd_level.h"
#include "run/iteration_hook.h"

namespace tesmora {

class Window;
struct Platform;
struct RunState;

struct StressOptions {
  int choice = -1;             // a valid choice; anything else is refused like Compute's
  int threads = 1;             // >= 1
  std::int64_t runs = 0;       // stop after this many runs; 0: no limit
  double minutes = 0;          // start no run after this many minutes; 0: no limit
  SimdLevel level = DetectedSimdLevel();  // lowered to what the processor runs
};

// The summary of a stress command, as its last line shows it.  The times are
// milliseconds; they and spread mean nothing when runs is 0.
struct StressSummary {
  std::uint64_t runs = 0;      // finished runs, the failed one included
  std::uint64_t failures = 0;  // 0 or 1: the first failure ends the command
  bool interrupted = false;
  std::int64_t digits = 0;
  int threads = 1;             // the threads that ran, as the header says
  SimdLevel level = SimdLevel::kPlain;
  std::int64_t fastest_ms = 0, median_ms = 0, slowest_ms = 0, mean_ms = 0;
  double spread = 0.0;         // slowest / fastest - 1 (0 when fastest is 0)
  std::int64_t total_ms = 0;   // from the start of the first run to the end of the last
  // After a failure, the lines that say which run failed which check (for
  // the round-off watch with the stage and the distance), as shown before
  // the summary line; empty otherwise.
  std::vector<std::string> failure;
};

struct StressHooks {
  // Whether the user asked to stop (Ctrl-C); asked after every loop of a
  // run and before every run.  A run it cuts short is not counted.
  std::function<bool()> interrupted;
  // A test's fault: called in run `run` (from 1) after y_{k+1} is in Y.
  std::function<void(int run, int loop, RunState* state)> new_y;
  // Called after every finished run, with what it reports.
  std::function<void(const RunReport& report)> finished_run;
  // Told when each step of a run's arithmetic ends (kStart: a run begins).
  StepHook step_done;
};

enum class StressEnd {
  kPassed,       // every run passed
  kFailed,       // a run failed a check; it was the last
  kInterrupted,  // the user stopped it
  kRefused,      // no valid choice, or no memory: a warning box was shown
};

// Prints one line saying what it runs (with the threads that really run), one
// line per finished run and a summary, all through window.AppendLine; only a
// refusal shows a box.  The buffers of one run are obtained once and serve
// every run; the memory does not grow with the runs.  *summary (when given)
// receives the summary of a command that was not refused.
StressEnd RunStress(Window& window, const Platform& platform, const StressOptions& options,
                    const StressHooks& hooks, StressSummary* summary = nullptr);

}  // namespace tesmora

#endif  // TESMORA_APP_STRESS_H_
