// The quartic iteration of Borwein for 1/pi, carried out in the buffers of
// the run:
//   y0^4 = 17 - 12 sqrt2, a0 = 6 - 4 sqrt2,
//   q = (1 - y^4)^(1/4), y' = 2/(1 + q) - 1,
//   a' = a (1 + y')^4 - m y' (1 + y' + y'^2) 4 with m = 2 * 4^k,
// where 4y(1 + y + y^2) is formed as (1 + y)^4 - (1 + y^2)^2.
//
// Liveness.  The run holds two numbers N0, N1 (L + 4 words each), a parking
// place H for one number in 16-bit words (run/parking.h), and three sample
// buffers SA, SB, SC.  Outside the products SA and SC each hold two numbers:
// SA0, SA1 and W1, W2.  The names A, T, U, P4, Y2, Y are views that move as
// numbers die; a parked number is not usable until it is taken back.
//
//   step                              writes         live after          work space
//   initial values                    A, T = y0^4    A (N0), T (N1)      SA SB W1 W2, SA0
//   a parked (idle until the product)                [A], T
//   y^4 = (y^2)^2 (k >= 1)            T (A's)        [A], Y2, T          SA SB W1
//   1 - y^4                           U (Y2's)       [A], T, U
//   two square roots                  T, then U = q  [A], U              SA SB W1 W2
//   1 / (1 + q)                       U              [A], U              SA SB W1 W2
//   y = 2U - 1, then M at once        Y (U's)        [A], Y
//   y^2                               Y2 (T's)       [A], Y, Y2          SA SB W1
//   (1 + y)^2, then ^4 in place       P4 (Y's)       [A], P4, Y2         SA SB W1, W2 = 1
//   Y2 parked (through W1), a back    A (Y2's)       A, P4, [Y2]         W1
//   a (1 + y)^4, scratch A            SA0            SA0, P4, [Y2]       SA SB SC
//   Y2 taken back                     Y2 (A's)       SA0, P4, Y2, [Y2]
//   (1 + y^2)^2, P4 - it, times m     SA1 = c        SA0, SA1, [Y2]      SB SC, Y2's N
//   its sign word kept; a' = SA0 - c  A (Y2's)       A, [Y2]
//   Y2 taken back                     Y2 (P4's)      A, Y2
//   final 1 / a                       T (Y2's)       T = pi              SA SB W1 W2
//
// Inside the operations: BigSqrt uses x, s, t in full and y (the inverse
// root) in its first L/2 + 2 words, with S1, S2 at every step; BigInverse
// x, y, t1, t2, S1, S2.  BigSquare loads x into S1 and S2 before it writes
// out, and writes its scratch only at the end.  BigMul holds S3 from the
// start (the tail of y), S1 and S2 from the heads; it reads y last when it
// loads y's head, before it writes its scratch, and x last when it loads x's
// tail; S1 and S2 are spent before it writes out.  So the peak is two and a
// half numbers and three sample buffers with the tables: about 40 bytes per
// word of L.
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
  BigWord* A = s.numbers[0].get();
  BigWord* T = s.numbers[1].get();
  BigWord* U = nullptr;
  BigWord* P4 = nullptr;
  BigWord* Y2 = nullptr;
  BigWord* Y = nullptr;
  BigWord* W1 = s.W1;
  BigWord* W2 = s.W2;
  double* SA = s.SampleA.get();
  double* SB = s.SampleB.get();
  double* SC = s.SampleC.get();
  // SA and SC as two numbers each, outside the products that use them.
  BigWord* const SA0 = reinterpret_cast<BigWord*>(SA);
  BigWord* const SA1 = SA0 + (L + 4);
  std::uint16_t* const H = s.parked.get();
  auto* const W1_parked = reinterpret_cast<std::uint16_t*>(W1);
  std::int32_t* index = s.index_table.get();
  double* trig = s.trig_table.get();
  // The views the hooks and the output see (nullptr: parked or dead).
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

  // Initial values: a0 = 6 - 4 sqrt2 in A, y0^4 = 3 a0 - 1 in T.  4 sqrt2
  // and then the one wait in SA0, which no product uses meanwhile.
  U = T;
  T = SA0;
  BigFromText(n, kDigitsPerWord, "2", A);
  BigSqrt(n, R, A, U, W1, W2, L, SA, SB, index, trig);
  BigMulInt(n, R, U, 4, T);
  BigFromText(n, kDigitsPerWord, "6", A);
  BigSub(n, R, A, T, A);
  BigMulInt(n, R, A, 3, U);
  BigOne(n, R, T);
  BigSub(n, R, U, T, U);
  T = U;
  U = nullptr;
  show();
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
    // a waits parked until the product by it.
    const ParkedHead a_head = ParkNumber(n, A, H);
    BigWord* const a_space = A;
    A = nullptr;
    if (k >= 1) {
      // y^4 of this loop is the square of the y^2 that the last loop left in
      // Y2: the same product of the same y, so it is not formed again.
      T = a_space;
      BigSquare(n, R, Y2, T, W1, L, SA, SB, index, trig);
      U = Y2;
      Y2 = nullptr;
    } else {
      U = a_space;
    }
    show();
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
    BigAdd(n, R, Y, Y, U);   // 2y
    BigOne(n, R, W2);
    BigAdd(n, R, W2, U, U);  // 1 + 2y
    BigAdd(n, R, Y2, U, U);  // (1 + y)^2
    P4 = U;
    Y = U = nullptr;
    BigSquare(n, R, P4, P4, W1, L, SA, SB, index, trig);  // (1 + y)^4
    // y^2 waits parked through the product (by way of W1, as it leaves the
    // number where a comes back).
    const ParkedHead y2_head = ParkNumber(n, Y2, W1_parked);
    A = Y2;
    Y2 = nullptr;
    UnparkNumber(n, a_head, H, A);
    std::copy(W1_parked, W1_parked + n, H);
    show();
    // a_k (1 + y)^4 into SA once its spectra are spent; a's number is the
    // product's scratch.
    BigMul(n, R, P4, A, SA0, A, L, SA, SB, SC, index, trig);
    const BigWord product_sign = SA0[0];
    Y2 = A;
    A = nullptr;
    UnparkNumber(n, y2_head, H, Y2);
    show();
    BigOne(n, R, SA1);
    BigAdd(n, R, Y2, SA1, SA1);                            // 1 + y^2
    BigSquare(n, R, SA1, SA1, Y2, L, SB, SC, index, trig);  // (1 + y^2)^2, y^2 still parked
    BigSub(n, R, P4, SA1, SA1);                            // 4y (1 + y + y^2)
    BigMulInt(n, R, SA1, m, SA1);                          // 2^(2k+3) y (1 + y + y^2)
    A = Y2;
    Y2 = nullptr;
    BigSub(n, R, SA0, SA1, A);  // a_{k+1}
    Y2 = P4;
    P4 = nullptr;
    UnparkNumber(n, y2_head, H, Y2);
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
    if (M < previous_M || product_sign == 0 || k >= s.b ||
        (goes_on && m > (std::int64_t{1} << 51) / R)) {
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

  T = Y2;
  Y2 = nullptr;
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
