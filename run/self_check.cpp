#include "run/self_check.h"

#include <cstdio>

#include "app/window.h"
#include "fftmul/roundoff.h"
#include "run/plan.h"

namespace {

constexpr char kHeading[] = "計算結果の検査で異常が見つかりました。";

}  // namespace

void StartRoundoffWatch(RunState* state) {
  ResetRoundoffPeak();
  state->roundoff_peak = 0.0;
  state->roundoff_stage.clear();
  state->roundoff_stage_peak = 0.0;
}

void NoteRoundoffStage(RunState* state, const std::string& stage) {
  const double peak = RoundoffPeak();
  ResetRoundoffPeak();
  if (peak > state->roundoff_peak) state->roundoff_peak = peak;
  if (peak > kRoundoffLimit && state->roundoff_stage.empty()) {
    state->roundoff_stage = stage;
    state->roundoff_stage_peak = peak;
  }
}

std::string VerdictLine(std::int64_t elapsed_ms) {
  const ElapsedText t = FormatElapsed(static_cast<std::int32_t>(elapsed_ms / 1000));
  char head[48];
  std::snprintf(head, sizeof head, "%4d時間 %s分 %s.%03d秒  ", t.hours, t.minutes.c_str(),
                t.seconds.c_str(), static_cast<int>(elapsed_ms % 1000));
  return std::string(head) + "計算結果は既知の円周率と一致しました。";
}

std::string RoundoffCheckLine(const RunState& state) {
  char figures[96];
  std::snprintf(figures, sizeof figures, "で誤差%.6fが限界%.6fを超えました。",
                state.roundoff_stage_peak, kRoundoffLimit);
  return "丸め誤差の検査：" + state.roundoff_stage + figures;
}

std::string DigestCheckLine(bool matched) {
  return matched ? "既知の値との照合：計算結果は既知の円周率と一致しました。"
                 : "既知の値との照合：計算結果が既知の円周率と一致しません。";
}

std::string CheckFailureText(const RunState& state, bool matched, const char* kept_as) {
  std::string text = kHeading;
  if (!state.roundoff_stage.empty()) text += "\n" + RoundoffCheckLine(state);
  text += "\n" + DigestCheckLine(matched);
  text += std::string("\n計算結果を") + kept_as + "に残しました。pi.datは元のままです。";
  return text;
}

std::string RoundoffFailureText(const RunState& state) {
  return std::string(kHeading) + "\n" + RoundoffCheckLine(state);
}
