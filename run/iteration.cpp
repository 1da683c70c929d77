// The quartic iteration of Borwein for 1/pi, carried out in the buffers of
// the run:
//   y0^4 = 17 - 12 sqrt2, a0 = 6 - 4 sqrt2,
//   q = (1 - y^4)^(1/4), y' = 2/(1 + q) - 1,
//   a' = a (1 + y')^4 - m y' (1 + y' + y'^2) 4 with m = 2 * 4^k,
// where 4y(1 + y + y^2) is formed as (1 + y)^4 - (1 + y^2)^2.
//
// Liveness.  The run holds three numbers N0, N1, N2 (L + 4 words each) and
// three sample buffers SA, SB, SC; SC holds two numbers, W1 and W2, except
// while the product by a holds three spectra.  The names A, T, U, P4, Y2, Y
// are views that move between N0..N2 as numbers die.
//
//   step                              writes         live after          scratch
//   initial values                    A, T = y0^4    A, T                SA SB W1 W2
//   y^4 = (y^2)^2 (k >= 1)            T (free one)   A, T                SA SB W1
//   1 - y^4                           U (Y2's)       A, T, U
//   two square roots                  T, then U = q  A, U                SA SB W1 W2
//   1 / (1 + q)                       U              A, U                SA SB W1 W2
//   y = 2U - 1, then M at once        Y (U's)        A, Y
//   y^2                               Y2 (T's)       A, Y, Y2            SA SB W1
//   (1 + y)^2, then ^4 in place       P4 (Y's)       A, P4, Y2           SA SB W1, W2 = 1
//   (1 + y^2)^2, P4 - it, times m     W2 = c         A, P4, Y2, c        SA SB W1
//   Y2 and c parked in 16-bit words   Y2's number    A, P4, [Y2 c]       W1 (Y2 first)
//   a (1 + y)^4, out P4, scratch A    P4             P4, [Y2 c]          SA SB SC
//   its sign word kept; a' = P4 - c   A (A's)        A, P4, [Y2]
//   Y2 taken back                     Y2 (P4's)      A, Y2
//   final 1 / a                       T (free one)   T = pi              SA SB W1 W2
//
// Inside the operations: BigSqrt uses x, s, t in full and y (the inverse
// root) in its first L/2 + 2 words, with S1, S2 at every step; BigInverse
// x, y, t1, t2, S1, S2.  BigSquare loads x into S1 and S2 before it writes
// out, and writes its scratch only at the end.  BigMul holds S3 from the
// start (the tail of y), S1 and S2 from the heads; it reads y last when it
// loads y's head, before it writes its scratch, and x last when it loads x's
// tail, before it writes out.  So the peak is three numbers and three sample
// buffers with the tables: about 42 bytes per word of L.
#include "run/iteration.h"

#include <algorithm>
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
#include "run/parking.h"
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
  BigWord* const N[3] = {s.numbers[0].get(), s.numbers[1].get(), s.numbers[2].get()};
  BigWord* A = N[0];
  BigWord* T = N[1];
  BigWord* U = N[2];
  BigWord* P4 = nullptr;
  BigWord* Y2 = nullptr;
  BigWord* Y = nullptr;
  BigWord* free_number = nullptr;  // the one of N0..N2 that holds nothing, from loop 2 on
  BigWord* W1 = s.W1;
  BigWord* W2 = s.W2;
  double* SA = s.SampleA.get();
  double* SB = s.SampleB.get();
  double* SC = s.SampleC.get();
  std::int32_t* index = s.index_table.get();
  double* trig = s.trig_table.get();
  // The views the hooks and the output see.
  const auto show = [&s, &A, &T, &U, &P4, &Y2, &Y] {
    s.A = A;
    s.T = T;
    s.U = U;
    s.P4 = P4;
    s.Y2 = Y2;
    s.Y = Y;
  };
  show();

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
      // product of the same y, so it is not formed again.
      T = free_number;
      BigSquare(n, R, Y2, T, W1, L, SA, SB, index, trig);
      U = Y2;
      Y2 = nullptr;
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
    BigSub(n, R, U, T, U);  // y_{k+1}
    Y = U;
    U = nullptr;
    show();
    if (hooks.new_y) hooks.new_y(k + 1, state);
    M = -static_cast<std::int64_t>(Y[1]);
    Y2 = T;
    T = nullptr;
    BigSquare(n, R, Y, Y2, W1, L, SA, SB, index, trig);  // y^2
    // 1 + 2y + y^2 over y itself, which nothing reads later.
    U = Y;
    BigAdd(n, R, Y, Y, U);                               // 2y
    BigOne(n, R, W2);
    BigAdd(n, R, W2, U, U);                              // 1 + 2y
    BigAdd(n, R, Y2, U, U);                              // (1 + y)^2
    P4 = U;
    Y = U = nullptr;
    BigSquare(n, R, P4, P4, W1, L, SA, SB, index, trig);  // (1 + y)^4
    BigOne(n, R, W2);
    BigAdd(n, R, Y2, W2, W2);                             // 1 + y^2
    BigSquare(n, R, W2, W2, W1, L, SA, SB, index, trig);  // (1 + y^2)^2
    BigSub(n, R, P4, W2, W2);                             // 4y (1 + y + y^2)
    BigMulInt(n, R, W2, m, W2);  // 2^(2k+3) y (1 + y + y^2)
    // The product needs SC as its third spectrum: y^2 and the correction
    // wait in Y2's number as 16-bit words (y^2 goes through W1 first, as it
    // leaves its own number).
    auto* const parked = reinterpret_cast<std::uint16_t*>(Y2);
    auto* const parked_y2 = reinterpret_cast<std::uint16_t*>(W1);
    const ParkedHead y2_head = ParkNumber(n, Y2, parked_y2);
    const ParkedHead c_head = ParkNumber(n, W2, parked);
    std::copy(parked_y2, parked_y2 + n, parked + n);
    Y2 = nullptr;
    show();
    BigMul(n, R, P4, A, P4, A, L, SA, SB, SC, index, trig);  // a_k (1 + y)^4
    const BigWord product_sign = P4[0];
    UnparkNumber(n, c_head, parked, A);
    BigSub(n, R, P4, A, A);  // a_{k+1}
    Y2 = P4;
    P4 = nullptr;
    UnparkNumber(n, y2_head, parked + n, Y2);
    free_number = reinterpret_cast<BigWord*>(parked);
    show();
    m *= 4;
    k += 1;
    // TRANSLATORS: a stage of the run, named in the round-off check's message.
    NoteRoundoffStage(state, Format(Tr("%d回目のル－プ"), k));

    // The correction must shrink from loop to loop, the product must not
    // vanish, and the loop count stays below b.  A run that would go on with
    // a multiplier beyond what BigMulInt takes (only after loop 19, far past
    // any working run) has not converged either.
    const bool goes_on = n >= 4 * M;  // the loop runs again
    if (M < previous_M || product_sign == 0 || k >= s.b || (goes_on && m > (std::int64_t{1} << 51) / R)) {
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

  T = free_number;
  BigInverse(n, R, A, T, W1, W2, L, SA, SB, index, trig);  // pi = 1 / a
  show();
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
