// The four commands of the main window, as their buttons run them.
#ifndef TESMORA_APP_COMMANDS_H_
#define TESMORA_APP_COMMANDS_H_

#include <memory>

#include "cpu/simd_level.h"

namespace tesmora {

class Window;
class WorkPool;
struct IterationHooks;
struct Platform;
struct RunReport;

// The pool of a run with threads (>= 1) threads, or nullptr for one thread.
// When fewer threads can be created, the run goes on with those, and a line
// on standard error says how many it computes with.
std::unique_ptr<WorkPool> MakeRunPool(int threads);

// "計算": takes the lock of the current directory (a warning box, and nothing
// touched, when another run holds it or it cannot be written), loads the
// records, then plans, computes and writes the result, whose output offers
// the time to the records.  The arithmetic of the run is shared among
// threads (>= 1) threads, a pool made for this run alone.  A run whose
// arithmetic ended is added to the history (unless TESMORA_NO_HISTORY).
void Button1Click(Window& window, const Platform& platform, int threads);
// Button1Click with seams in the iteration (tests that force a fault), the
// vector level of the kernels (lowered to what the processor runs), and
// *report (when given) filled in for a run whose arithmetic ended.
void RunCompute(Window& window, const Platform& platform, int threads,
                const IterationHooks& hooks, SimdLevel level = DetectedSimdLevel(),
                RunReport* report = nullptr);
// "終了": ends the process at once with status 1 (buffered files flushed).
[[noreturn]] void Button2Click();
// "説明": the explanation.
void Button3Click(Window& window);
// "記録": reads the records file and shows it; writes nothing.
void Button4Click(Window& window);

}  // namespace tesmora

#endif  // TESMORA_APP_COMMANDS_H_
