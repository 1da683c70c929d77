// The stress command: the computation of one digit count again and again on
// every core, each run checked as a Compute run checks itself (round-off
// watch, known digest), until a number of runs, a number of minutes, the
// first failure or an interruption.  It writes no file.
#ifndef TESMORA_APP_STRESS_H_
#define TESMORA_APP_STRESS_H_

#include <functional>

namespace tesmora {

class Window;
struct Platform;
struct RunState;

struct StressOptions {
  int choice = -1;   // 0 .. kLastChoice; anything else is refused like Compute's
  int threads = 1;   // >= 1
  int runs = 0;      // stop after this many runs; 0: no limit
  int minutes = 0;   // start no run after this many minutes; 0: no limit
};

struct StressHooks {
  // Whether the user asked to stop (Ctrl-C); asked after every loop of a
  // run and before every run.  A run it cuts short is not counted.
  std::function<bool()> interrupted;
  // A test's fault: called in run `run` (from 1) after y_{k+1} is in Y.
  std::function<void(int run, int loop, RunState* state)> new_y;
};

enum class StressEnd {
  kPassed,       // every run passed
  kFailed,       // a run failed a check; it was the last
  kInterrupted,  // the user stopped it
  kRefused,      // no valid choice, or no memory: a warning box was shown
};

// Prints one line saying what it runs, one line per finished run and a
// summary, all through window.AppendLine; only a refusal shows a box.  The
// buffers of one run are obtained once and serve every run.
StressEnd RunStress(Window& window, const Platform& platform, const StressOptions& options,
                    const StressHooks& hooks);

}  // namespace tesmora

#endif  // TESMORA_APP_STRESS_H_
