/*
 * Gathers evidence on whether a run's digits are right and words the outcome. StartRoundoffWatch
 * clears the watch and the state before the first stage, and NoteRoundoffStage then moves each
 * stage's peak into the state. At the end ResultDigest patches and converts the words, lays them
 * out and hashes them. The text functions only read what was recorded, an empty roundoff_stage
 * standing for a round-off check that passed.
 */
#include "run/self_check.h"

#include <cstdio>

#include "bignum/text.h"
#include "fftmul/roundoff.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/digest.h"
#include "run/digit_layout.h"
#include "run/tail_words.h"
#include "run/plan.h"

namespace tesmora {

namespace {

std::string Heading() { return Tr("計算結果の検査で異常が見つかりました。"); }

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
  // Only the first stage above the limit is kept, with its own peak; later ones still raise
  // roundoff_peak. The stage name must not be empty, since an empty one reads as no failure.
  if (peak > kRoundoffLimit && state->roundoff_stage.empty()) {
    state->roundoff_stage = stage;
    state->roundoff_stage_peak = peak;
  }
}

void ResultText(RunState* state, char* text) {
  RunState& s = *state;
  // Must precede the conversion, which reads s.T. The patch stores constants, so calling this
  // again on the same result changes nothing.
  PatchTailWords(s.n, s.choice, s.T);
  BigToText(s.n - 1, kDigitsPerWord, s.T, text);
}

std::string ResultDigest(RunState* state, char* text, std::string* laid_out) {
  ResultText(state, text);
  // In pieces, as the output writes them, so that the scratch stays small.
  const char* at = text;
  Sha256 sha;
  LayOut(
      [&at](const char** data, std::size_t* size) {
        // Stops at the terminator, so the last piece may be shorter; after it, at stays on the
        // terminator and the size is 0.
        std::size_t length = 0;
        while (length < kLayoutPiece && at[length] != '\0') ++length;
        *data = at;
        *size = length;
        at += length;
        return true;
      },
      laid_out,
      [&sha](const std::string& piece) {
        sha.Update(piece.data(), piece.size());
        return true;
      });
  return HexText(sha.Finish());
}

std::string VerdictLine(std::int64_t elapsed_ms) {
  // Whole seconds go to FormatElapsed and the rest is printed apart: 3723045 ms gives 3723 s and
  // "045".
  const ElapsedText t = FormatElapsed(static_cast<std::int32_t>(elapsed_ms / 1000));
  return Format(Tr("%4d時間 %s分 %s.%03d秒  計算結果は既知の値と一致しました。"), t.hours,
                t.minutes.c_str(), t.seconds.c_str(), static_cast<int>(elapsed_ms % 1000));
}

// Needs a recorded stage. The error shown is that stage's peak, which a later stage may have
// exceeded.
std::string RoundoffCheckLine(const RunState& state) {
  // TRANSLATORS: the stage of the run, the error found, the limit.
  return Format(Tr("丸め誤差の検査：%sで誤差%.6fが限界%.6fを超えました。"),
                state.roundoff_stage.c_str(), state.roundoff_stage_peak, kRoundoffLimit);
}

std::string DigestCheckLine(bool matched) {
  return matched ? Tr("既知の値との照合：計算結果は既知の円周率と一致しました。")
                 : Tr("既知の値との照合：計算結果が既知の円周率と一致しません。");
}

std::string NoConvergenceLine() { return Tr("計算結果が収束しませんでした。"); }

std::string CheckFailureText(const RunState& state, bool matched, const char* kept_as) {
  std::string text = Heading();
  if (!state.roundoff_stage.empty()) {
    text += '\n';
    text += RoundoffCheckLine(state);
  }
  text += '\n';
  text += DigestCheckLine(matched);
  if (kept_as != nullptr) {
    text += '\n';
    text += Format(Tr("計算結果を%sに残しました。pi.datは元のままです。"), kept_as);
  } else {
    text += '\n';
    text += Tr("計算結果は残せませんでした。pi.datは元のままです。");
  }
  return text;
}

std::string RoundoffFailureText(const RunState& state) {
  std::string text = Heading();
  text += '\n';
  text += RoundoffCheckLine(state);
  return text;
}

}  // namespace tesmora
