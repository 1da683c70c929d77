#include "app/stress.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/checked_run.h"
#include "app/commands.h"
#include "app/progress.h"
#include "app/run_times.h"
#include "cpu/parallel.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/digest.h"
#include "run/iteration_hook.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

StressEnd RunStressRuns(Window& window, const Platform& platform, const StressOptions& options,
                        const StressHooks& hooks, StressSummary* summary) {
  // The plan's header lines are Compute's; stress shows a line of its own.
  // The decimal text is held in a sample buffer that the arithmetic no longer
  // needs, so that no run obtains memory for its check.
  RunState state;
  state.holds_text = true;
  if (!PlanRun(window, platform, options.choice, PlanLines::kNone, &state)) {
    return StressEnd::kRefused;
  }
  std::unique_ptr<RunTimes> times(new (std::nothrow) RunTimes);
  if (times == nullptr) {
    state.ReleaseAll();
    window.ShowMessageBox(Tr("メモリが不足です。"), BoxKind::kWarning);
    return StressEnd::kRefused;
  }
  std::string laid_out;
  laid_out.reserve(std::size_t{1} << 18);
  const std::unique_ptr<WorkPool> pool = MakeRunPool(options.threads);
  const int threads = pool ? pool->created() : 1;
  const ContextBinding bind({options.level, pool.get()});
  const SimdLevel level = CurrentContext().level;

  std::string cpu = platform.cpu_model();
  if (cpu.empty()) cpu = Tr("不明");
  window.AppendLine(Format(Tr("負荷試験：円周率%lld桁の計算を繰り返します。スレッド数=%d ベクトル命令=%s CPU=%s"),
                           static_cast<long long>(state.digits), threads, SimdLevelName(level),
                           cpu.c_str()));

  // The digits are checked by the digest of the "pi.dat" they would make.
  const std::string known = KnownPiDatDigest(options.choice);
  const DigitsCheck check_digits = [&known, &laid_out](RunState* s) {
    return ResultDigest(s, s->text, &laid_out) == known ? CheckVerdict::kPassed
                                                              : CheckVerdict::kFailed;
  };
  const std::int64_t begin = platform.monotonic_ms();
  const std::int64_t limit_ms =
      options.minutes > 0 ? static_cast<std::int64_t>(std::ceil(options.minutes * 60000)) : 0;
  StressEnd end = StressEnd::kPassed;
  std::vector<std::string> failure;  // the lines that say which check failed
  for (std::uint64_t run = 1;; ++run) {
    // An interruption is looked at first: one that came during the last
    // run's checks still ends the command as interrupted.
    if (hooks.interrupted && hooks.interrupted()) {
      end = StressEnd::kInterrupted;
      break;
    }
    if (options.runs > 0 && run > static_cast<std::uint64_t>(options.runs)) break;
    if (limit_ms > 0 && platform.monotonic_ms() - begin >= limit_ms) break;
    state.index_table[0] = 0;  // every run builds its tables, as a Compute run does
    state.start_time = platform.now();
    state.start_ms = platform.monotonic_ms();
    IterationHooks iteration;
    if (hooks.new_y) {
      iteration.new_y = [&](int loop, RunState* s) { hooks.new_y(static_cast<int>(run), loop, s); };
    }
    iteration.stop = hooks.interrupted;
    iteration.step_done = hooks.step_done;
    // The run's lines are the one below; its failure goes into the summary's.
    iteration.progress_lines = false;
    iteration.failure_box = false;
    const CheckedRun checked = RunCheckedComputation(window, platform, &state, iteration, check_digits);
    if (checked.end == IterationEnd::kStopped) {
      end = StressEnd::kInterrupted;
      break;
    }
    RunReport report = checked.report;
    report.run = run;
    const bool rounded_off = report.roundoff == CheckVerdict::kFailed;
    std::string verdict;
    if (checked.end == IterationEnd::kNoConvergence) {
      verdict = Tr("異常（収束せず）");
      if (rounded_off) failure.push_back(RoundoffCheckLine(state));
      failure.push_back(NoConvergenceLine());
    } else if (report.passed()) {
      verdict = Tr("正常");
    } else {
      const bool matched = report.known_digits == CheckVerdict::kPassed;
      verdict = rounded_off ? (matched ? Tr("異常（丸め誤差）") : Tr("異常（丸め誤差、既知の値）"))
                            : Tr("異常（既知の値）");
      if (rounded_off) failure.push_back(RoundoffCheckLine(state));
      failure.push_back(DigestCheckLine(matched));
    }
    times->Add(report.elapsed_ms);
    // TRANSLATORS: the run's number, its time, its verdict, the largest
    // round-off error.
    window.AppendLine(Format(Tr("%4llu回目 %10s秒  %s  丸め誤差=%.6f"),
                             static_cast<unsigned long long>(run), SecondsText(report.elapsed_ms).c_str(),
                             verdict.c_str(), report.roundoff_peak));
    if (hooks.finished_run) hooks.finished_run(report);
    if (!report.passed()) {
      failure.insert(failure.begin(), Format(Tr("%llu回目の計算で異常が見つかりました。"),
                                             static_cast<unsigned long long>(run)));
      end = StressEnd::kFailed;
      break;
    }
  }
  const std::int64_t total_ms = platform.monotonic_ms() - begin;
  state.ReleaseAll();

  StressSummary result;
  result.runs = times->count();
  result.failures = end == StressEnd::kFailed ? 1 : 0;
  result.interrupted = end == StressEnd::kInterrupted;
  result.digits = state.digits;
  result.threads = threads;
  result.level = level;
  result.total_ms = total_ms;
  result.failure = failure;
  if (result.runs > 0) {
    result.fastest_ms = times->fastest();
    result.median_ms = times->median();
    result.slowest_ms = times->slowest();
    result.mean_ms = times->mean();
    result.spread = result.fastest_ms > 0
                        ? static_cast<double>(result.slowest_ms) / result.fastest_ms - 1.0
                        : 0.0;
  }
  if (summary != nullptr) *summary = result;

  if (end == StressEnd::kInterrupted) window.AppendLine(Tr("中断しました。"));
  for (const std::string& line : failure) window.AppendLine(line);
  const auto runs = static_cast<unsigned long long>(result.runs);
  const auto failures = static_cast<unsigned long long>(result.failures);
  if (result.runs > 0) {
    // TRANSLATORS: runs, failures, fastest, median and slowest time in
    // seconds, spread in percent, total time in seconds.
    window.AppendLine(
        Format(Tr("計算回数=%llu 失敗=%llu 最速=%s秒 中央値=%s秒 最遅=%s秒 ばらつき=%.1f%% 合計=%s秒"),
               runs, failures, SecondsText(result.fastest_ms).c_str(), SecondsText(result.median_ms).c_str(),
               SecondsText(result.slowest_ms).c_str(), result.spread * 100, SecondsText(total_ms).c_str()));
  } else {
    window.AppendLine(Format(Tr("計算回数=%llu 失敗=%llu 合計=%s秒"), runs, failures,
                             SecondsText(total_ms).c_str()));
  }
  return end;
}

}  // namespace

StressEnd RunStress(Window& window, const Platform& platform, const StressOptions& options,
                    const StressHooks& hooks, StressSummary* summary) {
  // Memory that cannot be had at any step, with the buffers or later, ends
  // the command with the warning; the unwinding gives back what it held.
  try {
    return RunStressRuns(window, platform, options, hooks, summary);
  } catch (const std::bad_alloc&) {
    window.ShowMessageBox(Tr("メモリが不足です。"), BoxKind::kWarning);
    return StressEnd::kRefused;
  }
}

}  // namespace tesmora
