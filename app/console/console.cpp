#include "app/console/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/console/form.h"
#include "app/console/json_lines.h"
#include "app/console/usage.h"
#include "app/run_report.h"
#include "fft/pool.h"
#include "host/platform.h"
#include "host/texts.h"

namespace tesmora {

#ifndef TESMORA_VERSION
#define TESMORA_VERSION "unknown"
#endif

int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks, SimdLevel level, bool json) {
  window.Select(choice);
  window.ForgetWarning();
  window.ShowLines(!json);
  switch (action) {
    case Invocation::Action::kCompute: {
      RunReport report;
      RunCompute(window, platform, threads, hooks, level, &report);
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
  if (json) {
    facts = ReadMachineFacts(platform);
    hooks.finished_run = [&window, &facts](const RunReport& report) {
      facts.peak_memory_bytes = PeakMemoryBytes();
      window.PutLine(window.out(), RunJson("stress", report, facts));
    };
  }
  window.ShowLines(!json);
  StressSummary summary;
  const StressEnd end = RunStress(window, platform, options, hooks, &summary);
  window.ShowLines(true);
  // The objects say that a check failed; which one, the stage and the
  // distance go where a Compute run puts them, on standard error.
  if (json) {
    for (const std::string& line : summary.failure) window.PutLine(window.err(), line);
  }
  if (json && end != StressEnd::kRefused) window.PutLine(window.out(), SummaryJson(choice, summary, facts));
  switch (end) {
    case StressEnd::kPassed: return 0;
    case StressEnd::kInterrupted: return 130;
    default: return 1;
  }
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
                  Tr("Try 'tesmora --help' for more information.") + "\n").c_str(), err);
      std::fflush(err);
      status = 2;
      break;
    case Action::kForm: {
      status = RunForm(in, out, window, platform, interactive, threads);
      break;
    }
    case Action::kStress: {
      struct sigaction action {}, previous {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      stress_interrupted = 0;
      sigaction(SIGINT, &action, &previous);
      const int choice = ParseDigits(Trim(invocation.digits));
      status = RunStressCommand(invocation, choice, threads, window, platform, &stress_interrupted);
      sigaction(SIGINT, &previous, nullptr);
      if (choice < 0) Complain(window, DigitsHint(invocation.digits));
      break;
    }
    default: {
      const bool compute = invocation.action == Action::kCompute;
      const int choice = compute ? ParseDigits(Trim(invocation.digits)) : -1;
      status = RunCommand(invocation.action, choice, threads, window, platform, IterationHooks{},
                          invocation.level, invocation.json);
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
