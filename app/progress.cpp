#include "app/progress.h"

#include <algorithm>
#include <cstdio>

#include "host/texts.h"
#include "run/plan.h"

namespace tesmora {

namespace {

// The cost of each step in loops, measured on the release build (two cores,
// shared with other work, so each figure varies by about a third from run to
// run) at choices 4 to 8, with one and two threads:
//   choice               4      5      6      7      8
//   initial values     0.49   0.77   0.47   0.47   0.32-0.56
//   final reciprocal   0.23   0.09   0.17   0.22   0.21-0.38
//   output             1.36   1.19   0.44   0.26   0.24-0.32
//   stress check         -      -    0.08     -    0.07
// The initial values are one square root and the final reciprocal one
// Newton iteration, both at full precision; the output (the decimal text,
// "pai.dat" and "pi.dat" written, synced and read back for the digest) and
// a stress run's check (the text and its digest in memory) grow as the digit
// count, the loops as n log n.  The output's part is larger below choice 6,
// where syncing the files costs the same at every size, but those runs take
// under a second.  So the weights are those of the larger choices:
constexpr double kInitialWeight = 0.45;
constexpr double kReciprocalWeight = 0.25;
constexpr double kOutputWeight = 0.30;
constexpr double kCheckWeight = 0.08;

// The most of the bar that a run still going on shows.
constexpr double kMostBeforeEnd = 0.99;

enum Stage { kInitial = 0, kLoops = 1, kReciprocal = 2, kAfter = 3, kNone = 4 };

}  // namespace

double RunProgress::StageWeight() const {
  switch (stage_) {
    case kInitial: return kInitialWeight;
    case kLoops: return 1.0;
    case kReciprocal: return kReciprocalWeight;
    case kAfter: return after_ == AfterArithmetic::kOutput ? kOutputWeight : kCheckWeight;
    default: return 0.0;
  }
}

double RunProgress::TotalWeight() const {
  return kInitialWeight + loops_ + kReciprocalWeight +
         (after_ == AfterArithmetic::kOutput ? kOutputWeight : kCheckWeight);
}

void RunProgress::StepDone(IterationStep step, int loop, const RunState& state,
                           std::int64_t now_ms) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (step == IterationStep::kStart) {
    started_ = true;
    ended_ = complete_ = false;
    loops_ = std::max(1, state.loops_shown);
    stage_ = kInitial;
    loops_done_ = 0;
    done_weight_ = 0.0;
    start_ms_ = state.start_ms;
    stage_start_ms_ = state.start_ms;
    loop_ms_ = 0.0;
    return;
  }
  if (!started_ || ended_) return;
  switch (step) {
    case IterationStep::kInitialValues:
      done_weight_ = kInitialWeight;
      stage_ = kLoops;
      first_loop_start_ms_ = now_ms;
      break;
    case IterationStep::kLoop:
      // A run that makes more loops than planned stays at the last loop's end.
      loops_done_ = loop;
      done_weight_ = kInitialWeight + std::min(loop, loops_);
      loop_ms_ = static_cast<double>(now_ms - first_loop_start_ms_) / loop;
      if (loop >= loops_) stage_ = kReciprocal;
      break;
    case IterationStep::kReciprocal:
      done_weight_ = kInitialWeight + loops_ + kReciprocalWeight;
      stage_ = kAfter;
      break;
    case IterationStep::kStart:
      break;
  }
  stage_start_ms_ = now_ms;
}

void RunProgress::End(std::int64_t now_ms, bool complete) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!started_ || ended_) return;
  ended_ = true;
  complete_ = complete;
  end_ms_ = now_ms;
  if (complete) {
    done_weight_ = TotalWeight();
    stage_ = kNone;
  }
}

void RunProgress::Reset() {
  const std::lock_guard<std::mutex> lock(mutex_);
  started_ = ended_ = complete_ = false;
  loops_done_ = 0;
  done_weight_ = 0.0;
  loop_ms_ = 0.0;
}

ProgressView RunProgress::At(std::int64_t now_ms) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  ProgressView view;
  if (!started_) return view;
  view.started = true;
  view.ended = ended_;
  const std::int64_t now = ended_ ? end_ms_ : std::max(now_ms, start_ms_);
  view.elapsed_ms = now - start_ms_;
  const double total = TotalWeight();
  if (ended_) {
    view.fraction = complete_ ? 1.0 : done_weight_ / total;
    view.left_known = complete_;
    return view;
  }
  const double stage = StageWeight();
  double in_stage = 0.0;
  if (loop_ms_ > 0) {
    // The running step is credited with the time it has taken, up to its
    // share; one that takes longer than predicted waits at its end.
    const double spent_ms = static_cast<double>(now - stage_start_ms_);
    in_stage = std::min(stage, spent_ms / loop_ms_);
    const double left = (total - done_weight_ - in_stage) * loop_ms_;
    view.left_known = true;
    view.left_ms = static_cast<std::int64_t>(std::max(0.0, left) + 0.5);
  }
  // Only the end fills the bar.
  view.fraction = std::clamp((done_weight_ + in_stage) / total, 0.0, kMostBeforeEnd);
  return view;
}

StepHook RunProgress::Hook(std::function<std::int64_t()> clock) {
  return [this, clock = std::move(clock)](IterationStep step, int loop, const RunState& state) {
    StepDone(step, loop, state, clock());
  };
}

std::string ClockText(std::int64_t ms) {
  const std::int64_t s = std::max<std::int64_t>(0, ms) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return text;
}

std::string BarText(double fraction, int width) {
  const int filled = std::clamp(static_cast<int>(fraction * width), 0, width);
  std::string bar(static_cast<std::size_t>(width) + 2, '.');
  bar.front() = '[';
  bar.back() = ']';
  for (int i = 1; i <= filled; ++i) bar[static_cast<std::size_t>(i)] = '#';
  return bar;
}

namespace {

int Percent(double fraction) { return std::clamp(static_cast<int>(fraction * 100), 0, 100); }

// The time left as H:MM:SS, or that it is being estimated.
std::string LeftText(bool left_known, std::int64_t left_ms) {
  return left_known ? ClockText(left_ms) : Tr("見積もり中…");
}

// The label beside a window's bar: the elapsed time and the time left.
std::string ElapsedAndLeft(std::int64_t elapsed_ms, bool left_known, std::int64_t left_ms) {
  // TRANSLATORS: beside the window's progress bar: the elapsed time and the
  // time left (H:MM:SS).
  return Format(Tr("経過 %s  残り %s"), ClockText(elapsed_ms).c_str(),
                LeftText(left_known, left_ms).c_str());
}

}  // namespace

std::string ComputeStatus(const ProgressView& view, int bar_width) {
  const std::string left = LeftText(view.left_known, view.left_ms);
  // TRANSLATORS: the status line of a run on a terminal: a bar, the
  // percentage done, the elapsed time and the time left (H:MM:SS).
  return Format(Tr("%s %3d%%  経過 %s  残り %s"), BarText(view.fraction, bar_width).c_str(),
                Percent(view.fraction), ClockText(view.elapsed_ms).c_str(), left.c_str());
}

std::string ProgressLabelText(const ProgressView& view, bool computing) {
  // Planning: nothing measured yet.
  if (!view.started) return computing ? ElapsedAndLeft(0, false, 0) : "";
  if (view.ended && !view.left_known) {
    // TRANSLATORS: beside the window's progress bar after a run that
    // stopped: the time it ran (H:MM:SS).
    return Format(Tr("経過 %s"), ClockText(view.elapsed_ms).c_str());
  }
  return ElapsedAndLeft(view.elapsed_ms, view.left_known, view.left_ms);
}

std::string SecondsText(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03d", static_cast<long long>(ms / 1000),
                static_cast<int>(ms % 1000));
  return text;
}

std::string StressStatus(const ProgressView& run, const StressStanding& standing, int bar_width) {
  const std::string bar = BarText(run.fraction, bar_width);
  const int percent = Percent(run.fraction);
  const auto number = static_cast<unsigned long long>(standing.run);
  const std::string fastest = standing.timed ? SecondsText(standing.fastest_ms) : "-";
  const std::string latest = standing.timed ? SecondsText(standing.latest_ms) : "-";
  if (standing.runs > 0) {
    const long long left = std::max<long long>(
        0, standing.runs - static_cast<long long>(standing.run) + 1);
    // TRANSLATORS: the status line of stress on a terminal: the bar and
    // percentage of the run under way, its number, the runs not yet
    // finished, the fastest and the latest time in seconds.
    return Format(Tr("%s %3d%%  %llu回目  残り%lld回  最速 %s秒  前回 %s秒"), bar.c_str(), percent,
                  number, left, fastest.c_str(), latest.c_str());
  }
  if (standing.left_ms >= 0) {
    // TRANSLATORS: as above, with the time left of the minutes asked for
    // (H:MM:SS) instead of the runs.
    return Format(Tr("%s %3d%%  %llu回目  残り %s  最速 %s秒  前回 %s秒"), bar.c_str(), percent,
                  number, ClockText(standing.left_ms).c_str(), fastest.c_str(), latest.c_str());
  }
  // TRANSLATORS: as above, for stress without a limit.
  return Format(Tr("%s %3d%%  %llu回目  最速 %s秒  前回 %s秒"), bar.c_str(), percent, number,
                fastest.c_str(), latest.c_str());
}

std::string StressStandingText(const StressStanding& standing) {
  const std::string fastest = standing.timed ? SecondsText(standing.fastest_ms) : "-";
  const std::string latest = standing.timed ? SecondsText(standing.latest_ms) : "-";
  // TRANSLATORS: beside the window's progress bar during stress: the number
  // of the run under way, the fastest and the latest time in seconds.
  return Format(Tr("%llu回目  最速 %s秒  前回 %s秒"), static_cast<unsigned long long>(standing.run),
                fastest.c_str(), latest.c_str());
}

void StressWatch::Start(std::int64_t digits) {
  const std::lock_guard<std::mutex> lock(mutex_);
  times_.clear();
  standing_ = StressStanding{};
  digits_ = digits;
}

void StressWatch::RunStarts() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!times_.empty()) standing_.run = times_.size() + 1;
}

void StressWatch::RunEnded(std::int64_t elapsed_ms) {
  const std::lock_guard<std::mutex> lock(mutex_);
  times_.push_back(elapsed_ms);
  standing_.fastest_ms = standing_.timed ? std::min(standing_.fastest_ms, elapsed_ms) : elapsed_ms;
  standing_.latest_ms = elapsed_ms;
  standing_.timed = true;
}

std::string StressWatch::StandingText() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return StressStandingText(standing_);
}

Chart StressWatch::TimesChart() const {
  std::vector<std::int64_t> times;
  std::int64_t digits = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    times = times_;
    digits = digits_;
  }
  return StressChart(digits, times);
}

}  // namespace tesmora
