// How far a Compute run is and how long it has left, from the ends of its
// steps.  The loops of the quartic iteration cost about the same, so the
// first loop predicts the others; the initial values, the final reciprocal
// and what follows the arithmetic (the output, or a stress run's check) are
// counted as fixed parts of a loop.  Before the first loop has ended the time
// left is unknown.  A front end feeds it from the iteration's step hook on the
// run's thread and reads it from another; every member may be called from any
// thread.
#ifndef TESMORA_APP_PROGRESS_H_
#define TESMORA_APP_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/chart.h"
#include "run/iteration_hook.h"

namespace tesmora {

// What follows the arithmetic of the run.
enum class AfterArithmetic {
  kOutput,  // a Compute run: "pai.dat", "pi.dat" written and read back, the log
  kCheck,   // a stress run: the decimal text and its digest in memory
};

// A reading of the progress at one moment.
struct ProgressView {
  bool started = false;      // the run has reached its start time
  bool ended = false;        // End was called
  double fraction = 0.0;     // 0 to 1 of the whole run
  std::int64_t elapsed_ms = 0;
  bool left_known = false;   // the first loop has ended (or the run has)
  std::int64_t left_ms = 0;  // meaningful when left_known
};

class RunProgress {
 public:
  explicit RunProgress(AfterArithmetic after = AfterArithmetic::kOutput) : after_(after) {}

  // A step of the arithmetic ended at now_ms on the monotonic clock; kStart
  // takes the loop count and the start time from the state.
  void StepDone(IterationStep step, int loop, const RunState& state, std::int64_t now_ms);
  // The run is over at now_ms: complete (every step and what follows, the
  // bar full) or cut short (the bar stays where it was, nothing is left).
  void End(std::int64_t now_ms, bool complete);
  // Forgets the run, for the next one.
  void Reset();
  ProgressView At(std::int64_t now_ms) const;

  // A step hook that feeds this model, reading the time from clock.
  StepHook Hook(std::function<std::int64_t()> clock);

 private:
  // The parts of the whole, in loops, of the step that runs now.
  double StageWeight() const;
  double TotalWeight() const;

  const AfterArithmetic after_;
  mutable std::mutex mutex_;
  bool started_ = false;
  bool ended_ = false;
  bool complete_ = false;
  int loops_ = 0;              // the loops the run will make
  int stage_ = 0;              // 0 initial values, 1 loops, 2 reciprocal, 3 after, 4 none
  int loops_done_ = 0;
  double done_weight_ = 0.0;   // the parts of the steps that ended
  std::int64_t start_ms_ = 0;
  std::int64_t stage_start_ms_ = 0;
  std::int64_t first_loop_start_ms_ = 0;
  std::int64_t end_ms_ = 0;
  double loop_ms_ = 0.0;       // the mean time of a loop so far, 0 before the first
};

// Elapsed or remaining milliseconds as "H:MM:SS" (whole seconds, cut down).
std::string ClockText(std::int64_t ms);

// Milliseconds as seconds with three decimals ("12.345"), as the stress
// lines and the stress status show them.
std::string SecondsText(std::int64_t ms);

// A bar of width cells: filled cells for the fraction, the rest light shade.
std::string BarText(double fraction, int width);

// The status line of a Compute run: the bar, the percentage, the elapsed
// time and the time left (or that it is being estimated).
std::string ComputeStatus(const ProgressView& view, int bar_width);

// The text beside a window's progress bar for a Compute run: nothing before
// a run (computing false); while the run plans, no time yet and the time left
// being estimated; then the elapsed time and the time left; after a run cut
// short, only how long it ran.
std::string ProgressLabelText(const ProgressView& view, bool computing);

// Where a stress command stands, for its status line.
struct StressStanding {
  std::uint64_t run = 1;      // the run under way, from 1
  std::int64_t runs = 0;      // the runs asked for (--runs); 0: no count
  std::int64_t left_ms = -1;  // the time left of the minutes asked for; -1: none
  bool timed = false;         // a run has ended: the times below hold
  std::int64_t fastest_ms = 0;
  std::int64_t latest_ms = 0;
};

// The status line of a stress command: the bar and percentage of the run
// under way, its number, the runs (with a count) or the time (with minutes)
// left, and the fastest and the latest time so far.
std::string StressStatus(const ProgressView& run, const StressStanding& standing, int bar_width);

// Where a stress command stands, without the bar: the number of the run under
// way and the fastest and the latest time so far (the window's label beside
// its own bar).
std::string StressStandingText(const StressStanding& standing);

// The runs of a stress command as a window follows them: their times and
// where stress stands, written on the run's thread and read on the window's.
class StressWatch {
 public:
  // Forgets every run: stress of digits digits starts (0: no item chosen).
  void Start(std::int64_t digits);
  // A run starts: after one that ended, its number is the next.
  void RunStarts();
  // A run ended in elapsed_ms: the latest, and the fastest if none was faster.
  void RunEnded(std::int64_t elapsed_ms);
  // Where stress stands, as StressStandingText gives it.
  std::string StandingText() const;
  // The stress chart of the runs that ended.
  Chart TimesChart() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::int64_t> times_;
  StressStanding standing_;
  std::int64_t digits_ = 0;
};

}  // namespace tesmora

#endif  // TESMORA_APP_PROGRESS_H_
