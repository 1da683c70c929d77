// The console front end's commands on the console window: one command (of
// the form or the command line), the stress command with its JSON lines, and
// everything main does once the arguments are parsed (help, version, usage
// errors, Ctrl-C during stress, the check that the output was written).
#ifndef TESMORA_APP_CONSOLE_CONSOLE_H_
#define TESMORA_APP_CONSOLE_CONSOLE_H_

#include <csignal>
#include <cstdio>
#include <string>

#include "app/console/arguments.h"
#include "app/console/console_window.h"
#include "app/stress.h"
#include "cpu/simd_level.h"
#include "run/iteration_hook.h"

namespace tesmora {

struct Platform;

// Runs one command with choice selected (-1: none); a Compute run uses
// threads (>= 1) threads, the vector level and hooks (tests' faults), and
// with json prints the object of its run (when its arithmetic ended) on the
// window's output.  Exit status: 0 when it ended normally, 1 when it ended
// with a warning box or reported a problem.
// A Compute run whose arithmetic ended is added to the history unless
// history is false.
int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks = IterationHooks{},
               SimdLevel level = DetectedSimdLevel(), bool json = false, bool history = true);

// The history command: the runs of the history for digits_text (a DIGITS
// value; "" for every digit count), newest first, one line each or, with
// json, one object each; with plot (a file name) also the chart of those
// runs against their date.  Status 0, or 1 for a DIGITS value that selects
// nothing, a history that cannot be read or a chart that cannot be written.
int RunHistoryCommand(const std::string& digits_text, bool json, ConsoleWindow& window,
                      const std::string& plot = "");

// The verify command on the file at path: a line when its digits are right,
// else the warning on the window's error stream.  Status 0 when right, else 1.
int RunVerifyCommand(const std::string& path, ConsoleWindow& window);

// The stress command with choice and the options of invocation (every run
// whose arithmetic ended is added to the history unless --no-history), stopped
// early when *interrupted becomes non-zero (Ctrl-C); hooks.interrupted is
// replaced by that question, its other seams are a test's.  With
// invocation.json, one object per finished run and the summary object go to
// the window's output instead of the lines.  With invocation.plot, the chart
// of the finished runs is written to that file when the command ends (also
// after a failure or Ctrl-C).  Exit status: 0 when every run passed, 1 at a
// failure, a refusal or a chart that could not be written, 130 when
// interrupted.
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
