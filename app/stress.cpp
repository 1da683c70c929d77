#include "app/stress.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/window.h"
#include "fft/parallel.h"
#include "run/digest.h"
#include "run/iteration_hook.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

// The run's window for the planning and the iteration: the choice of the
// options, none of their lines; boxes reach the user's window only while
// forwarding (the planning's refusals), otherwise the last one is kept.
class QuietWindow : public Window {
 public:
  QuietWindow(Window& user, int choice) : user_(user), choice_(choice) {}
  int SelectedChoice() override { return choice_; }
  void ClearOutput() override {}
  void AppendLine(const std::string&) override {}
  void ResetOutputArea() override {}
  void ShowMessageBox(const std::string& text, BoxKind kind) override {
    if (forwarding) {
      user_.ShowMessageBox(text, kind);
    } else {
      last_box = text;
    }
  }
  void ReportProblem(const std::string& text) override { user_.ReportProblem(text); }

  bool forwarding = true;
  std::string last_box;

 private:
  Window& user_;
  int choice_;
};

const char* LevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512: return "AVX-512";
    case SimdLevel::kAvx2: return "AVX2";
    case SimdLevel::kPlain: break;
  }
  return "なし";
}

// Milliseconds as seconds with three decimals.
std::string Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03d", static_cast<long long>(ms / 1000),
                static_cast<int>(ms % 1000));
  return text;
}

std::string Median(std::vector<std::int64_t> times) {
  std::sort(times.begin(), times.end());
  const std::size_t mid = times.size() / 2;
  return Seconds(times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2);
}

}  // namespace

StressEnd RunStress(Window& window, const Platform& platform, const StressOptions& options,
                    const StressHooks& hooks) {
  QuietWindow quiet(window, options.choice);
  RunState state;
  if (!PlanRun(quiet, platform, &state)) return StressEnd::kRefused;
  std::unique_ptr<char[]> text(new (std::nothrow) char[4 * static_cast<std::size_t>(state.n) + 32]);
  if (text == nullptr) {
    state.ReleaseAll();
    window.ShowMessageBox("メモリが不足です。", BoxKind::kWarning);
    return StressEnd::kRefused;
  }
  std::string laid_out;
  laid_out.reserve(std::size_t{1} << 18);
  quiet.forwarding = false;
  std::unique_ptr<WorkPool> pool;
  if (options.threads > 1) pool = std::make_unique<WorkPool>(options.threads);
  const ContextBinding bind({DetectedSimdLevel(), pool.get()});

  std::string cpu = platform.cpu_model();
  if (cpu.empty()) cpu = "不明";
  char head[160];
  std::snprintf(head, sizeof head, "負荷試験：円周率%lld桁の計算を繰り返します。スレッド数=%d ベクトル命令=%s CPU=",
                static_cast<long long>(state.digits), options.threads, LevelName(CurrentContext().level));
  window.AppendLine(head + cpu);

  const std::string known = KnownPiDatDigest(options.choice);
  const std::int64_t begin = platform.monotonic_ms();
  std::vector<std::int64_t> times;
  times.reserve(options.runs > 0 ? static_cast<std::size_t>(options.runs) : 1024);
  StressEnd end = StressEnd::kPassed;
  std::vector<std::string> failure;  // the lines that say which check failed
  for (int run = 1;; ++run) {
    if (options.runs > 0 && run > options.runs) break;
    if (options.minutes > 0 &&
        platform.monotonic_ms() - begin >= std::int64_t{60000} * options.minutes) {
      break;
    }
    if (hooks.interrupted && hooks.interrupted()) {
      end = StressEnd::kInterrupted;
      break;
    }
    state.index_table[0] = 0;  // every run builds its tables, as a Compute run does
    state.start_time = platform.now();
    state.start_ms = platform.monotonic_ms();
    IterationHooks iteration;
    if (hooks.new_y) {
      iteration.new_y = [&](int loop, RunState* s) { hooks.new_y(run, loop, s); };
    }
    iteration.stop = hooks.interrupted;
    const IterationEnd how = RunIterationWithHooks(quiet, platform, &state, iteration);
    const std::int64_t ms = platform.monotonic_ms() - state.start_ms;
    if (how == IterationEnd::kStopped) {
      end = StressEnd::kInterrupted;
      break;
    }
    bool passed = false;
    std::string verdict;
    if (how == IterationEnd::kNoConvergence) {
      verdict = "異常（収束せず）";
      if (!state.roundoff_stage.empty()) failure.push_back(RoundoffCheckLine(state));
      failure.push_back(quiet.last_box.substr(quiet.last_box.rfind('\n') + 1));
    } else {
      const bool matched = ResultDigest(&state, text.get(), &laid_out) == known;
      passed = matched && state.roundoff_stage.empty();
      if (passed) {
        verdict = "正常";
      } else {
        verdict = !state.roundoff_stage.empty() ? (matched ? "異常（丸め誤差）" : "異常（丸め誤差、既知の値）")
                                                 : "異常（既知の値）";
        if (!state.roundoff_stage.empty()) failure.push_back(RoundoffCheckLine(state));
        failure.push_back(DigestCheckLine(matched));
      }
    }
    times.push_back(ms);
    char line[160];
    std::snprintf(line, sizeof line, "%4d回目 %10s秒  %s  丸め誤差=%.6f", run, Seconds(ms).c_str(),
                  verdict.c_str(), state.roundoff_peak);
    window.AppendLine(line);
    if (!passed) {
      failure.insert(failure.begin(), std::to_string(run) + "回目の計算で異常が見つかりました。");
      end = StressEnd::kFailed;
      break;
    }
  }
  state.ReleaseAll();

  if (end == StressEnd::kInterrupted) window.AppendLine("中断しました。");
  for (const std::string& line : failure) window.AppendLine(line);
  const int failures = end == StressEnd::kFailed ? 1 : 0;
  std::string summary = "計算回数=" + std::to_string(times.size()) +
                        " 失敗=" + std::to_string(failures);
  if (!times.empty()) {
    summary += " 最速=" + Seconds(*std::min_element(times.begin(), times.end())) + "秒 中央値=" +
               Median(times) + "秒";
  }
  window.AppendLine(summary);
  return end;
}

}  // namespace tesmora
