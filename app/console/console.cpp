#include "app/console/console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/chart.h"
#include "app/commands.h"
#include "app/console/form.h"
#include "app/console/json_lines.h"
#include "app/console/status_ticker.h"
#include "app/console/usage.h"
#include "app/history.h"
#include "app/progress.h"
#include "app/run_report.h"
#include "app/verify_command.h"
#include "cpu/pool.h"
#include "host/platform.h"
#include "host/texts.h"
#include "run/choice_count.h"

namespace tesmora {

#ifndef TESMORA_VERSION
#define TESMORA_VERSION "unknown"
#endif

namespace {

// The cells of the bar in a status line; stress has more to say beside it.
constexpr int kBarCells = 20;
constexpr int kStressBarCells = 12;

// hooks with step_done also telling progress (and the status line) of each
// step.
IterationHooks WithProgress(const IterationHooks& hooks, RunProgress& progress,
                            const Platform& platform, std::optional<StatusTicker>& ticker) {
  IterationHooks with = hooks;
  with.step_done = [inner = hooks.step_done, &progress, &platform, &ticker](
                       IterationStep step, int loop, const RunState& state) {
    if (inner) inner(step, loop, state);
    progress.StepDone(step, loop, state, platform.monotonic_ms());
    if (ticker) ticker->Redraw();
  };
  return with;
}

}  // namespace

int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks, SimdLevel level, bool json,
               bool history) {
  window.Select(choice);
  window.ForgetWarning();
  window.ShowLines(!json);
  switch (action) {
    case Invocation::Action::kCompute: {
      RunReport report;
      if (window.StatusPossible()) {
        // On a terminal a status line below the run's lines shows how far
        // it is and the time left; it goes when the run is over.
        RunProgress progress;
        std::optional<StatusTicker> ticker;
        const IterationHooks with = WithProgress(hooks, progress, platform, ticker);
        ticker.emplace(window, [&progress, &platform] {
          return ComputeStatus(progress.At(platform.monotonic_ms()), kBarCells);
        }, platform.monotonic_ms);
        RunCompute(window, platform, threads, with, level, &report);
      } else {
        RunCompute(window, platform, threads, hooks, level, &report);
      }
      RunHistory(history, platform).Record("compute", report);
      if (json && report.finished) {
        window.PutLine(window.out(), RunJson("compute", report, ReadMachineFacts(platform)));
      }
      break;
    }
    case Invocation::Action::kRecords:
      Button4Click(window);
      break;
    case Invocation::Action::kExplain:
      Button3Click(window);
      break;
    default:
      break;
  }
  window.ShowLines(true);
  return window.warned() ? 1 : 0;
}

int RunVerifyCommand(const std::string& path, ConsoleWindow& window) {
  window.ForgetWarning();
  window.ShowLines(true);
  VerifyCommand(window, path);
  return window.warned() ? 1 : 0;
}

int RunHistoryCommand(const std::string& digits_text, bool json, ConsoleWindow& window,
                      const std::string& plot) {
  std::int64_t digits = 0;
  if (!Trim(digits_text).empty()) {
    const int choice = ParseDigits(Trim(digits_text));
    if (choice < 0) {
      window.PutLine(window.err(), Tr("桁数を設定してください。"));
      Complain(window, DigitsHint(digits_text));
      return 1;
    }
    digits = ChoiceDigits(choice);
  }
  std::vector<HistoryRow> rows;
  std::string problem;
  if (!ReadHistory(digits, &rows, &problem)) {
    Complain(window, problem);
    return 1;
  }
  for (const HistoryRow& row : rows) {
    if (json) {
      window.PutLine(window.out(), HistoryJson(row));
      continue;
    }
    const bool passed = row.roundoff == "passed" && row.known_digits == "passed";
    // TRANSLATORS: the start (ISO 8601), the command, the digits, the
    // milliseconds, the threads, the vector level, the verdict, the directory.
    window.PutLine(window.out(),
                   Format(Tr("%s  %-7s %10lld桁 %10lldミリ秒  スレッド数=%d ベクトル命令=%s  %s  %s"),
                          IsoLocalTime(row.start).c_str(), EscapeControls(row.command).c_str(),
                          static_cast<long long>(row.digits), static_cast<long long>(row.time_ms),
                          row.threads, EscapeControls(row.level).c_str(),
                          passed ? Tr("正常") : Tr("異常"), EscapeControls(row.directory).c_str()));
  }
  if (rows.empty() && !json) window.PutLine(window.out(), Tr("履歴に記録された計算はありません。"));
  if (!plot.empty() && !WriteChartFile(plot, ChartSvg(HistoryChart(digits, rows)), &problem)) {
    Complain(window, problem);
    return 1;
  }
  return 0;
}

int RunStressCommand(const Invocation& invocation, int choice, int threads, ConsoleWindow& window,
                     const Platform& platform, const volatile std::sig_atomic_t* interrupted,
                     StressHooks hooks) {
  StressOptions options;
  options.choice = choice;
  options.threads = threads;
  options.runs = invocation.runs;
  options.minutes = invocation.minutes;
  options.level = invocation.level;
  hooks.interrupted = [interrupted] { return *interrupted != 0; };
  const bool json = invocation.json;
  // The machine's facts are read once; the peak memory again for every run.
  MachineFacts facts;
  if (json) facts = ReadMachineFacts(platform);
  RunHistory history(invocation.history, platform);
  // The times for the chart, kept only when one is asked for.
  std::vector<std::int64_t> times;
  const bool plot = !invocation.plot.empty();
  hooks.finished_run = [&window, &platform, &facts, &history, json, &times, plot](const RunReport& report) {
    if (plot) times.push_back(report.elapsed_ms);
    if (json) {
      facts.peak_memory_bytes = platform.peak_memory_bytes();
      window.PutLine(window.out(), RunJson("stress", report, facts));
    }
    history.Record("stress", report);
  };
  window.ShowLines(!json);
  StressSummary summary;
  StressEnd end;
  if (window.StatusPossible()) {
    // On a terminal a status line shows the run under way, what is left of
    // the runs or the minutes, and the fastest and latest time so far.
    RunProgress progress(AfterArithmetic::kCheck);
    std::mutex standing_mutex;
    StressStanding standing;
    standing.runs = options.runs;
    const std::int64_t begin = platform.monotonic_ms();
    const std::int64_t limit_ms =
        options.minutes > 0 ? static_cast<std::int64_t>(std::ceil(options.minutes * 60000)) : 0;
    std::optional<StatusTicker> ticker;
    hooks.step_done = [inner = hooks.step_done, &progress, &platform, &ticker, &standing,
                       &standing_mutex](IterationStep step, int loop, const RunState& state) {
      if (inner) inner(step, loop, state);
      if (step == IterationStep::kStart) {
        const std::lock_guard<std::mutex> lock(standing_mutex);
        if (progress.At(platform.monotonic_ms()).started) ++standing.run;
      }
      progress.StepDone(step, loop, state, platform.monotonic_ms());
      if (ticker) ticker->Redraw();
    };
    hooks.finished_run = [inner = hooks.finished_run, &progress, &platform, &standing,
                          &standing_mutex](const RunReport& report) {
      progress.End(platform.monotonic_ms(), true);
      {
        const std::lock_guard<std::mutex> lock(standing_mutex);
        standing.fastest_ms =
            standing.timed ? std::min(standing.fastest_ms, report.elapsed_ms) : report.elapsed_ms;
        standing.latest_ms = report.elapsed_ms;
        standing.timed = true;
      }
      if (inner) inner(report);
    };
    ticker.emplace(window, [&] {
      const std::int64_t now = platform.monotonic_ms();
      const std::lock_guard<std::mutex> lock(standing_mutex);
      StressStanding shown = standing;
      if (limit_ms > 0) shown.left_ms = std::max<std::int64_t>(0, limit_ms - (now - begin));
      return StressStatus(progress.At(now), shown, kStressBarCells);
    }, platform.monotonic_ms);
    end = RunStress(window, platform, options, hooks, &summary);
  } else {
    end = RunStress(window, platform, options, hooks, &summary);
  }
  window.ShowLines(true);
  // The objects say that a check failed; which one, the stage and the
  // distance go where a Compute run puts them, on standard error.
  if (json) {
    for (const std::string& line : summary.failure) window.PutLine(window.err(), line);
  }
  if (json && end != StressEnd::kRefused) {
    window.PutLine(window.out(), SummaryJson(choice, summary, facts));
  }
  int status = end == StressEnd::kPassed ? 0 : end == StressEnd::kInterrupted ? 130 : 1;
  // The chart of the runs done, also after a failure or Ctrl-C; a chart
  // that cannot be written makes a command that passed fail.
  if (plot && end != StressEnd::kRefused) {
    std::string problem;
    if (!WriteChartFile(invocation.plot, ChartSvg(StressChart(summary.digits, times)), &problem)) {
      Complain(window, problem);
      if (status == 0) status = 1;
    }
  }
  return status;
}

namespace {

volatile std::sig_atomic_t stress_interrupted = 0;

// The first Ctrl-C asks the stress command to stop after the current loop;
// the handler is then the default again, so a second one ends the process.
void OnInterrupt(int) { stress_interrupted = 1; }

}  // namespace

int RunInvocation(const Invocation& invocation, std::FILE* in, std::FILE* out, std::FILE* err,
                  const Platform& platform, bool interactive) {
  using Action = Invocation::Action;
  const int threads = invocation.threads > 0 ? invocation.threads : UsableCores();
  // One window for the whole invocation: it keeps the first write error.
  ConsoleWindow window(out, err);
  window.SetTerminal(IsTerminal(out));
  int status = 0;
  switch (invocation.action) {
    case Action::kHelp:
      std::fputs(UsageText().c_str(), out);
      break;
    case Action::kVersion:
      std::fputs("tesmora " TESMORA_VERSION "\n", out);
      break;
    case Action::kUsageError:
      std::fputs(("tesmora: " + invocation.error + "\n" +
                  Tr("詳しくは tesmora --help を見てください。") + "\n").c_str(), err);
      std::fflush(err);
      status = 2;
      break;
    case Action::kForm: {
      status = RunForm(in, out, window, platform, interactive, threads, invocation.history);
      break;
    }
    case Action::kStress: {
      stress_interrupted = 0;
#ifdef _WIN32
      // The C run-time's SIGINT (Ctrl-C) goes back to the default action
      // once it is delivered, as SA_RESETHAND does.
      const auto previous = std::signal(SIGINT, OnInterrupt);
#else
      struct sigaction action {}, previous {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      sigaction(SIGINT, &action, &previous);
#endif
      const int choice = ParseDigits(Trim(invocation.digits));
      status = RunStressCommand(invocation, choice, threads, window, platform, &stress_interrupted);
#ifdef _WIN32
      std::signal(SIGINT, previous);
#else
      sigaction(SIGINT, &previous, nullptr);
#endif
      if (choice < 0) Complain(window, DigitsHint(invocation.digits));
      break;
    }
    case Action::kVerify:
      status = RunVerifyCommand(invocation.file, window);
      break;
    case Action::kHistory:
      status = RunHistoryCommand(invocation.digits, invocation.json, window, invocation.plot);
      break;
    default: {
      const bool compute = invocation.action == Action::kCompute;
      const int choice = compute ? ParseDigits(Trim(invocation.digits)) : -1;
      status = RunCommand(invocation.action, choice, threads, window, platform, IterationHooks{},
                          invocation.level, invocation.json, invocation.history);
      if (compute && choice < 0) Complain(window, DigitsHint(invocation.digits));
      break;
    }
  }
  // What could not be written is a failure, even of a command that succeeded.
  const bool out_failed = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (out_failed) {
    window.NoteWriteError(errno);
    Complain(window, Format(Tr("標準出力に書き込めませんでした。（%s）"),
                            std::strerror(window.first_write_error())));
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace tesmora
