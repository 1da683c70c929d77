// Seams of the quartic iteration: a callback that sees each new y_{k+1} in Y
// right after it is formed, before anything uses it, and may change it (a
// test's fault); a question after each loop whether to stop at once; and a
// note of each step as it ends, for a front end that shows how far a run is.
#ifndef TESMORA_RUN_ITERATION_HOOK_H_
#define TESMORA_RUN_ITERATION_HOOK_H_

#include <functional>

namespace tesmora {

class Window;
struct Platform;
struct RunState;

// loop is the number of the loop being run (1 for the first).
using NewYHook = std::function<void(int loop, RunState* state)>;

// The steps of the arithmetic, in their order: the start (the state's sizes,
// loop count and start time are set), the initial values, each loop, and the
// final reciprocal (pi is in T).
enum class IterationStep { kStart, kInitialValues, kLoop, kReciprocal };
// loop is the number of the loop that ended for kLoop, 0 for the others.
using StepHook = std::function<void(IterationStep step, int loop, const RunState& state)>;

struct IterationHooks {
  NewYHook new_y;
  // Asked after each loop's progress line; true ends the iteration there.
  std::function<bool()> stop;
  // Told when each step ends, after its progress line.
  StepHook step_done;
  // false: no progress line is made (a caller that shows none, as stress),
  // so the clock is read only at the start and the end of a run.
  bool progress_lines = true;
  // false: no warning box when the iteration does not converge (a caller
  // that reports the failure in lines of its own, as stress).
  bool failure_box = true;
};

enum class IterationEnd {
  kPi,             // pi is in T, every buffer held
  kNoConvergence,  // the warning box was shown (unless failure_box is false), every buffer released
  kStopped,        // stop() said so: no box, every buffer still held
};

IterationEnd RunIterationWithHooks(Window& window, const Platform& platform, RunState* state,
                                   const IterationHooks& hooks);

// RunIteration with a hook called once per loop after y_{k+1} is in Y.
bool RunIterationWithHook(Window& window, const Platform& platform, RunState* state,
                          const NewYHook& new_y);

}  // namespace tesmora

#endif  // TESMORA_RUN_ITERATION_HOOK_H_
