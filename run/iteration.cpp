// The quartic iteration of Borwein for 1/pi, carried out in the eight number
// buffers of the run:
//   y0^4 = 17 - 12 sqrt2, a0 = 6 - 4 sqrt2,
//   q = (1 - y^4)^(1/4), y' = 2/(1 + q) - 1,
//   a' = a (1 + y')^4 - m y' (1 + y' + y'^2) 4 with m = 2 * 4^k,
// where 4y(1 + y + y^2) is formed as (1 + y)^4 - (1 + y^2)^2.
#include "run/iteration.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "bignum/bignum.h"
#include "bignum/text.h"
#include "fftmul/multiply.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/window.h"
#include "newton/newton.h"
#include "run/iteration_hook.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

// The time elapsed since the start, then what has been done.  The seconds
// are the milliseconds of the monotonic clock cut down to the second, the
// same clock as the verdict's, so that no line shows more than has passed.
std::string ProgressLine(const Platform& platform, const RunState& state, const std::string& what) {
  const ElapsedText t = FormatElapsed(WholeSeconds(platform.monotonic_ms() - state.start_ms));
  // TRANSLATORS: hours, minutes, seconds since the start, then a message.
  return Format(Tr("%4d時間 %s分 %s秒  %s"), t.hours, t.minutes.c_str(), t.seconds.c_str(),
                what.c_str());
}

}  // namespace

IterationEnd RunIterationWithHooks(Window& window, const Platform& platform, RunState* state,
                                   const IterationHooks& hooks) {
  RunState& s = *state;
  const int n = s.n;
  const int R = kRadix;
  const int L = s.L;
  BigWord* A = s.A.get();
  BigWord* T = s.T.get();
  BigWord* U = s.U.get();
  BigWord* P4 = s.P4.get();
  BigWord* Y2 = s.Y2.get();
  BigWord* Y = s.Y.get();
  BigWord* W1 = s.W1.get();
  BigWord* W2 = s.W2.get();
  double* SA = s.SampleA.get();
  double* SB = s.SampleB.get();
  double* SC = s.SampleC.get();
  std::int32_t* index = s.index_table.get();
  double* trig = s.trig_table.get();

  // Each stage's round-off distance is noted before its line is shown.
  StartRoundoffWatch(state);
  const auto step_done = [&hooks, &s](IterationStep step, int loop) {
    if (hooks.step_done) hooks.step_done(step, loop, s);
  };
  step_done(IterationStep::kStart, 0);

  // Initial values: a0 = 6 - 4 sqrt2 in A, y0^4 = 3 a0 - 1 in T.
  BigFromText(n, kDigitsPerWord, "2", A);
  BigSqrt(n, R, A, U, W1, W2, L, SA, SB, index, trig);
  BigMulInt(n, R, U, 4, T);
  BigFromText(n, kDigitsPerWord, "6", A);
  BigSub(n, R, A, T, A);
  BigMulInt(n, R, A, 3, U);
  BigOne(n, R, T);
  BigSub(n, R, U, T, T);
  // TRANSLATORS: a stage of the run, named in the round-off check's message.
  NoteRoundoffStage(state, Tr("初期値の計算"));
  if (hooks.progress_lines) {
    window.AppendLine(ProgressLine(platform, s, Tr("初期値の計算を終了しました。")));
  }
  step_done(IterationStep::kInitialValues, 0);

  int k = 0;
  std::int64_t m = 2;
  std::int64_t M = 0;
  std::int64_t previous_M = 1;
  for (;;) {
    if (k >= 1) {
      // y^2 of this loop is the square the last loop left in Y2: the same
      // product of the same y, so it is copied rather than formed again.
      BigCopy(n, R, Y2, U);
      BigSquare(n, R, U, T, W1, L, SA, SB, index, trig);
    }
    BigOne(n, R, U);
    BigSub(n, R, U, T, U);                                // 1 - y^4
    BigSqrt(n, R, U, T, W1, W2, L, SA, SB, index, trig);  // (1 - y^4)^(1/2)
    BigSqrt(n, R, T, U, W1, W2, L, SA, SB, index, trig);  // q = (1 - y^4)^(1/4)
    BigOne(n, R, T);
    BigAdd(n, R, T, U, T);                                   // 1 + q
    BigInverse(n, R, T, U, W1, W2, L, SA, SB, index, trig);  // 1 / (1 + q)
    BigAdd(n, R, U, U, U);                                   // 2 / (1 + q)
    BigOne(n, R, T);
    BigSub(n, R, U, T, Y);  // y_{k+1}
    if (hooks.new_y) hooks.new_y(k + 1, state);
    BigSquare(n, R, Y, Y2, W1, L, SA, SB, index, trig);  // y^2
    BigAdd(n, R, Y, Y, U);                               // 2y
    BigOne(n, R, T);
    BigAdd(n, R, T, U, U);                               // 1 + 2y
    BigAdd(n, R, Y2, U, U);                              // (1 + y)^2
    BigSquare(n, R, U, P4, W1, L, SA, SB, index, trig);  // (1 + y)^4
    BigOne(n, R, T);
    BigAdd(n, R, Y2, T, T);                            // 1 + y^2
    BigSquare(n, R, T, U, W1, L, SA, SB, index, trig);  // (1 + y^2)^2
    BigSub(n, R, P4, U, U);                            // 4y (1 + y + y^2)
    BigMulInt(n, R, U, m, T);  // 2^(2k+3) y (1 + y + y^2)
    BigMul(n, R, P4, A, U, W1, L, SA, SB, SC, index, trig);  // a_k (1 + y)^4
    BigSub(n, R, U, T, A);                                   // a_{k+1}
    m *= 4;
    M = -static_cast<std::int64_t>(Y[1]);
    k += 1;
    // TRANSLATORS: a stage of the run, named in the round-off check's message.
    NoteRoundoffStage(state, Format(Tr("%d回目のル－プ"), k));

    // The correction must shrink from loop to loop, the product must not
    // vanish, and the loop count stays below b.  A run that would go on with
    // a multiplier beyond what BigMulInt takes (only after loop 19, far past
    // any working run) has not converged either.
    const bool goes_on = n >= 4 * M;  // the loop runs again
    if (M < previous_M || U[0] == 0 || k >= s.b || (goes_on && m > (std::int64_t{1} << 51) / R)) {
      if (hooks.failure_box) {
        // A round-off failure before it is the likelier cause, so it is named too.
        std::string text = NoConvergenceLine();
        if (!s.roundoff_stage.empty()) text = RoundoffFailureText(s) + "\n" + text;
        window.ShowMessageBox(text, BoxKind::kWarning);
      }
      s.ReleaseAll();
      return IterationEnd::kNoConvergence;
    }
    previous_M = M;
    if (hooks.progress_lines) {
      window.AppendLine(
          ProgressLine(platform, s, Format(Tr("%2d回目のル－プを終了しました。"), k)));
    }
    step_done(IterationStep::kLoop, k);
    if (hooks.stop && hooks.stop()) return IterationEnd::kStopped;
    if (!goes_on) break;
  }

  BigInverse(n, R, A, T, W1, W2, L, SA, SB, index, trig);  // pi = 1 / a
  // TRANSLATORS: a stage of the run, named in the round-off check's message.
  NoteRoundoffStage(state, Tr("最後の逆数の計算"));
  step_done(IterationStep::kReciprocal, 0);
  return IterationEnd::kPi;
}

bool RunIterationWithHook(Window& window, const Platform& platform, RunState* state,
                          const NewYHook& new_y) {
  return RunIterationWithHooks(window, platform, state, IterationHooks{new_y, nullptr, nullptr}) ==
         IterationEnd::kPi;
}

bool RunIteration(Window& window, const Platform& platform, RunState* state) {
  return RunIterationWithHook(window, platform, state, NewYHook());
}

}  // namespace tesmora
