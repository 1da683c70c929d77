// The console front end: the window operations bound to a terminal, the
// one-shot commands and the console form that reads commands line by line.
#ifndef TESMORA_APP_CONSOLE_CONSOLE_H_
#define TESMORA_APP_CONSOLE_CONSOLE_H_

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/stress.h"
#include "fft/simd_level.h"
#include "host/window.h"
#include "run/iteration_hook.h"

namespace tesmora {

struct Platform;

// The digit choice named by text: the index, the digit count 2^(choice + 14),
// or its shorthand (ChoiceShorthand, either case); -1 for anything else.
int ParseDigits(std::string_view text);

// The shorthand of a choice's digit count: "16K", "1M", "1G" (K = 1024,
// M = 1048576, G = 1073741824 digits), the largest unit that fits.
std::string ChoiceShorthand(int choice);

// The line that tells, after a DIGITS value text that selected nothing,
// what DIGITS may be; for a number of digits (or a shorthand) it names the
// nearest choice.
std::string DigitsHint(std::string_view text);

// Output lines go to out as they are appended, flushed at once; a terminal
// cannot take lines back, so clearing and the reset show nothing.  A warning
// box goes to err, a plain box to out.
class ConsoleWindow : public Window {
 public:
  ConsoleWindow(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  int SelectedChoice() override { return choice_; }
  void ClearOutput() override {}
  void AppendLine(const std::string& text) override;
  void ResetOutputArea() override {}
  void ShowMessageBox(const std::string& text, BoxKind kind) override;
  void ReportProblem(const std::string& text) override;

  void Select(int choice) { choice_ = choice; }
  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }
  // Whether output lines and plain boxes are shown (not with --json, whose
  // objects take standard output); warnings always are.
  void ShowLines(bool shown) { lines_shown_ = shown; }
  // Whether a warning box was shown or a problem reported since the last
  // ForgetWarning.
  bool warned() const { return warned_; }
  void ForgetWarning() { warned_ = false; }

  // Writes text and a line feed to file (out() or err()) and flushes it.  A
  // write that fails is noted: the stream's error flag says only that one
  // failed, the window keeps the reason of the first for the message at the
  // end.
  void PutLine(std::FILE* file, std::string_view text);
  // Keeps error as the first write error unless one is kept already.
  void NoteWriteError(int error);
  // errno of the first write that failed through this window, 0 for none.
  int first_write_error() const { return first_write_error_; }

 private:
  std::FILE* out_;
  std::FILE* err_;
  int choice_ = -1;
  bool warned_ = false;
  bool lines_shown_ = true;
  int first_write_error_ = 0;
};

// What the command line asks for.
struct Invocation {
  enum class Action { kForm, kCompute, kStress, kRecords, kExplain, kHelp, kVersion, kUsageError };
  Action action = Action::kForm;
  std::string digits;  // the DIGITS operand of compute and stress
  std::string error;   // what was wrong, for kUsageError
  int threads = 0;     // --threads N (1 .. 4096) for the Compute runs; 0: every core
  std::int64_t runs = 0;  // --runs N of stress; 0: no limit
  double minutes = 0;  // --minutes M of stress, a fraction allowed; 0: no limit
  SimdLevel level = SimdLevel::kPlain;  // --level of compute and stress, else the best
  bool json = false;   // --json of compute and stress
};

// best is the best vector level this processor runs: the default of --level,
// and the highest it takes.
Invocation ParseArguments(int argc, const char* const* argv,
                          SimdLevel best = DetectedSimdLevel());

// The usage text that --help prints.
std::string UsageText();

// Runs one command with choice selected (-1: none); a Compute run uses
// threads (>= 1) threads, the vector level and hooks (tests' faults), and
// with json prints the object of its run (when its arithmetic ended) on the
// window's output.  Exit status: 0 when it ended normally, 1 when it ended
// with a warning box or reported a problem.
int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks = IterationHooks{},
               SimdLevel level = DetectedSimdLevel(), bool json = false);

// The console form: shows the items, then reads lines from in until its end.
// A line that starts like a number is a DIGITS value and selects an item or,
// when it names none, nothing; compute/計算, records/記録, explain/説明 run
// their command, Compute with threads (>= 1) threads; exit/終了 ends the
// process with status 1.  Any other line is an unknown command: it is
// reported and the selection stays.  A line longer than 4096 bytes is
// reported and dropped.  Status 0 when the input simply ended after commands
// that succeeded; 1 after a command that ended with a warning, an unknown
// command, a line too long, or a read error (reported on err).  The prompt
// and the selection echo are shown only when interactive; then the lines are
// read through a line editor with a history (arrow keys recall earlier lines).
int RunForm(std::FILE* in, std::FILE* out, ConsoleWindow& window, const Platform& platform,
            bool interactive, int threads);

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
