// The quartic iteration: initial values, loops with their progress lines and
// convergence test, and the final reciprocal, which leaves pi in state->T.
#ifndef TESMORA_RUN_ITERATION_H_
#define TESMORA_RUN_ITERATION_H_

namespace tesmora {

class Window;
struct Platform;
struct RunState;

// Returns false when the convergence test failed (the warning box was shown
// and every buffer released).
bool RunIteration(Window& window, const Platform& platform, RunState* state);

}  // namespace tesmora

#endif  // TESMORA_RUN_ITERATION_H_
