// A test seam of the quartic iteration: a callback that sees each new y_{k+1}
// in Y right after it is formed, before anything uses it, and may change it.
#ifndef TESMORA_RUN_ITERATION_HOOK_H_
#define TESMORA_RUN_ITERATION_HOOK_H_

#include <functional>

namespace tesmora {

class Window;
struct Platform;
struct RunState;

// loop is the number of the loop being run (1 for the first).
using NewYHook = std::function<void(int loop, RunState* state)>;

// RunIteration with a hook called once per loop after y_{k+1} is in Y.
bool RunIterationWithHook(Window& window, const Platform& platform, RunState* state,
                          const NewYHook& new_y);

}  // namespace tesmora

#endif  // TESMORA_RUN_ITERATION_HOOK_H_
