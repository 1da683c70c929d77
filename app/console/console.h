// The console front end's commands on the console window: one command (of
// the form or the command line), the stress command with its JSON lines, and
// everything main does once the arguments are parsed (help, version, usage
// errors, Ctrl-C during stress, the check that the output was written).
#ifndef TESMORA_APP_CONSOLE_CONSOLE_H_
#define TESMORA_APP_CONSOLE_CONSOLE_H_

#include <csignal>
#include <cstdio>

#include "app/console/arguments.h"
#include "app/console/console_window.h"
#include "app/stress.h"
#include "fft/simd_level.h"
#include "run/iteration_hook.h"

namespace tesmora {

struct Platform;

// Runs one command with choice selected (-1: none); a Compute run uses
// threads (>= 1) threads, the vector level and hooks (tests' faults), and
// with json prints the object of its run (when its arithmetic ended) on the
// window's output.  Exit status: 0 when it ended normally, 1 when it ended
// with a warning box or reported a problem.
int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks = IterationHooks{},
               SimdLevel level = DetectedSimdLevel(), bool json = false);

// The stress command with choice and the options of invocation, stopped
// early when *interrupted becomes non-zero (Ctrl-C); hooks.interrupted is
// replaced by that question, its other seams are a test's.  With
// invocation.json, one object per finished run and the summary object go to
// the window's output instead of the lines.  Exit status: 0 when every run
// passed, 1 at a failure or a refusal, 130 when interrupted.
int RunStressCommand(const Invocation& invocation, int choice, int threads, ConsoleWindow& window,
                     const Platform& platform, const volatile std::sig_atomic_t* interrupted,
                     StressHooks hooks = StressHooks{});

// Everything main does once the arguments are parsed: status 0, 1, 2 or (a
// stress command stopped by Ctrl-C) 130.  A DIGITS operand may have spaces
// around it.  Output that could not be written to out is reported on err and
// makes the status at least 1.
int RunInvocation(const Invocation& invocation, std::FILE* in, std::FILE* out, std::FILE* err,
                  const Platform& platform, bool interactive);

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_CONSOLE_H_
