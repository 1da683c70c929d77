#include "app/commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/checked_run.h"
#include "app/history.h"
#include "app/records.h"
#include "app/run_report.h"
#include "app/views.h"
#include "cpu/parallel.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/directory.h"
#include "run/iteration.h"
#include "run/iteration_hook.h"
#include "run/output.h"
#include "run/plan.h"

namespace tesmora {

std::unique_ptr<WorkPool> MakeRunPool(int threads) {
  std::unique_ptr<WorkPool> pool;
  if (threads > 1) {
    pool = std::make_unique<WorkPool>(threads);
    if (pool->created() < threads) {
      const std::string text =
          Format(Tr("スレッドを作れないため、%d スレッドではなく %d スレッドで計算します。"),
                 threads, pool->created());
      std::fprintf(stderr, "tesmora: %s\n", text.c_str());
    }
  }
  return pool;
}

void Button1Click(Window& window, const Platform& platform, int threads) {
  RunReport report;
  RunCompute(window, platform, threads, IterationHooks{}, DetectedSimdLevel(), &report);
  RunHistory(true, platform).Record("compute", report);
}

namespace {

// The run once its directory is held.
void ComputeHoldingDirectory(Window& window, const Platform& platform, int threads,
                             const IterationHooks& hooks, SimdLevel level, RunReport* report) {
  // An unreadable entry of the run's own choice is reported once: where the
  // run refuses to save its time over it, or else when the run ends.
  bool own_unknown = false;
  BestTimes best = LoadBestTimesForRun(window, window.SelectedChoice(), &own_unknown);
  bool own_reported = false;
  struct ReportAtEnd {
    Window& window;
    int choice;
    const bool& unknown;
    const bool& reported;
    ~ReportAtEnd() {
      // Also while a run short of memory unwinds: a warning that cannot be
      // had then is left out rather than ending the process.
      try {
        if (unknown && !reported) window.ReportProblem(UnknownEntryWarning(choice));
      } catch (const std::bad_alloc&) {
      }
    }
  } report_at_end{window, window.SelectedChoice(), own_unknown, own_reported};
  RunState state;
  if (!PlanRun(window, platform, &state)) return;
  // The workers exist from the first arithmetic to the end of the run; with
  // one thread no pool is made and everything runs on this thread.
  const std::unique_ptr<WorkPool> pool = MakeRunPool(threads);
  const ContextBinding bind({level, pool.get()});
  // The digits are checked by writing them: their digest is read back from
  // the file.  The output offers the time once the digits and the log line
  // are written; the records file is this command's.
  const CheckedRun run = RunCheckedComputation(window, platform, &state, hooks, [&](RunState* s) {
    WriteResult(window, platform, s,
                [&best, &own_reported](int choice, std::int32_t seconds, std::string* problem) {
                  const bool saved = OfferBestTime(&best, choice, seconds, problem);
                  // That refusal's box names the file and the line.
                  if (!saved && *problem == UnknownEntryRefusal(choice)) own_reported = true;
                  return saved;
                });
    return s->known_digits;
  });
  if (report != nullptr && run.report.finished) *report = run.report;
}

}  // namespace

void RunCompute(Window& window, const Platform& platform, int threads,
                const IterationHooks& hooks, SimdLevel level, RunReport* report) {
  // The run holds its directory from here to its end; a directory that
  // another run holds, or that cannot be written, ends the command before
  // anything is touched.  The records are then loaded (only read) before the
  // choice is looked at.  Each stage releases the
  // buffers when it ends early.
  // Memory that cannot be had at any step ends the run with the warning;
  // its buffers, its workers, its temporaries and then its lock go, and
  // nothing it did not finish is left.
  // The records file is this command's: the run learns its name and whether
  // it can be replaced from here.
  DirectoryLock lock(kRecordsFileName);
  try {
    std::string problem;
    if (!lock.Acquire(&problem) ||
        !PrepareResultFiles({kRecordsFileName, RecordsReplaceable}, &problem)) {
      window.ShowMessageBox(problem, BoxKind::kWarning);
      return;
    }
    ComputeHoldingDirectory(window, platform, threads, hooks, level, report);
  } catch (const std::bad_alloc&) {
    RemoveMarkedTemporaries();
    window.ShowMessageBox(Tr("メモリが不足です。"), BoxKind::kWarning);
  }
}

void Button2Click() { std::exit(1); }

void Button3Click(Window& window) { ShowExplanation(window); }

void Button4Click(Window& window) {
  const BestTimes best = LoadBestTimes(window);
  ShowRecords(window, best, HistoryBestMillis(best));
}

}  // namespace tesmora
