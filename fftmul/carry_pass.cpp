// The carry pass, cut into runs that advance side by side and into parts
// for the threads of the current pool.
#include "fftmul/carry_pass.h"

#include <cstdint>

#include "cpu/parallel.h"
#include "fftmul/carry_kernels.h"

namespace tesmora {

using carry_runs::Carry;
using carry_runs::kRunWords;
using carry_runs::kWarmUp;

namespace {

using Lane = carry_runs::PlainLaneRuns;

// One position of the pass: x is h times the position's sample.  Returns the
// digit word and moves the carries one position up.
inline BigWord CarryStep(double radix, double r2, double x, Carry* c) {
  double w = static_cast<double>(c->w);
  double v = static_cast<double>(c->v);
  const double word = carry_runs::Step<Lane>(r2, radix, x, &w, &v);
  *c = {static_cast<std::int64_t>(w), static_cast<std::int64_t>(v)};
  return static_cast<BigWord>(word);
}

// d[q] for q = hi - 1 down to lo from samples s[q] (position q's sample),
// starting from carry c; returns the carry out of d[lo].  Raises *peak to the
// round-off distance of every scaled sample.
Carry CarryRun(double radix, double h, double r2, int lo, int hi, const double* s, BigWord* d,
               Carry c, double* peak) {
  double far = *peak;
  double w = static_cast<double>(c.w);
  double v = static_cast<double>(c.v);
  for (int q = hi - 1; q >= lo; --q) {
    const double x = h * s[q];
    const double distance = RoundoffDistance(x);
    if (distance > far) far = distance;
    d[q] = static_cast<BigWord>(carry_runs::Step<Lane>(r2, radix, x, &w, &v));
  }
  *peak = far;
  return {static_cast<std::int64_t>(w), static_cast<std::int64_t>(v)};
}

// The carry pass cut into runs that advance side by side, so that the
// processor overlaps their long dependency chains (the kernels of
// carry_runs.h).  Every run but the first of a block starts from a guess: the
// carry that kWarmUp positions above it produce from the block's true carry,
// which is almost always the true carry, since a carry shrinks by a factor of
// about R per position.  Afterwards each guess is compared with the true
// carry out of the run before it; a run whose guess was wrong is done again
// from the true carry.  A run fed the same carry form reads the same samples,
// so every word is the word of the single chain.
constexpr int kMaxPasses = 3;
constexpr int kMinRunWords = 8;

Carry CarrySideBySide(const CarryKernels& kernels, double radix, double h, double r2, int lo,
                      int hi, const double* s, BigWord* d, Carry c, double* peak) {
  const int runs = kernels.runs;
  for (;;) {
    // Full blocks, then one of shorter runs, then the last words one by one.
    int rw = kRunWords;
    if (hi - lo < runs * rw + kWarmUp) rw = (hi - lo - kWarmUp) / runs;
    if (rw < kMinRunWords) break;
    Carry carry[kMaxRuns];
    Carry start[kMaxRuns];
    start[0] = carry[0] = c;
    *peak = kernels.advance(radix, h, r2, rw, hi, s, d, carry, start, *peak);
    // Runs from the first wrong guess on are done again side by side from new
    // guesses of two kinds in turn: every guess from the first wrong one on
    // moves by that run's error (right where all runs miss by the same carry,
    // as in a stretch of zero words or of R - 1 words, where a product agrees
    // with a round number), then every run whose guess disagrees with the
    // carry out of the run before it takes that carry (right where the misses
    // stay within their runs, as lone misses by one do, and at the end of such
    // a stretch, whose runs after it the shift put wrong).  The shift goes
    // first: stretches are far more common than lone misses in the products
    // of the Newton steps, and a stretch within a block then costs two passes
    // instead of three.  Each pass gets at least one more run right; after
    // kMaxPasses the rest go one after another.
    for (int pass = 0;; ++pass) {
      int bad = 1;
      while (bad < runs && start[bad] == carry[bad - 1]) ++bad;
      if (bad == runs) break;
      if (pass == kMaxPasses) {
        for (int k = bad; k < runs; ++k) {
          if (start[k] == carry[k - 1]) continue;
          const int top = hi - k * rw;
          start[k] = carry[k - 1];
          carry[k] = CarryRun(radix, h, r2, top - rw, top, s, d, start[k], peak);
        }
        break;
      }
      if (pass % 2 == 1) {
        for (int k = bad; k < runs; ++k) {
          if (!(start[k] == carry[k - 1])) start[k] = carry[k - 1];
        }
      } else {
        const Carry miss{carry[bad - 1].w - start[bad].w, carry[bad - 1].v - start[bad].v};
        start[bad] = carry[bad - 1];
        for (int k = bad + 1; k < runs; ++k) start[k] = {start[k].w + miss.w, start[k].v + miss.v};
      }
      // Runs before bad start where they started and write the same words.
      for (int k = 0; k < runs; ++k) carry[k] = start[k];
      *peak = kernels.advance(radix, h, r2, rw, hi, s, d, carry, nullptr, *peak);
    }
    c = carry[runs - 1];
    hi -= runs * rw;
  }
  return CarryRun(radix, h, r2, lo, hi, s, d, c, peak);
}

// Positions of a part of the pass at least, and parts at most.
constexpr int kMinPartWords = 1 << 14;
constexpr int kMaxParts = 64;

}  // namespace

// The positions are cut into parts, two a thread, each run side by side as
// above; every part but the first starts from the guess of a warm-up and is
// done again from the true carry when its guess was wrong.  Two parts a
// thread let a thread that is done take a part from another: the parts of
// the leading words cost more where stretches of R - 1 or 0 words make runs
// pass again.

Carry CarryPass(double radix, double h, double r2, int lo, int hi, const double* s, BigWord* d,
                Carry c, double* peak) {
  const CarryKernels& kernels = CurrentCarryKernels();
  const WorkPool* pool = CurrentContext().pool;
  const int threads = pool == nullptr ? 1 : pool->threads();
  int parts = (hi - lo) / kMinPartWords;
  const int most = threads == 1 ? 1 : 2 * threads;
  if (parts > most) parts = most;
  if (parts > kMaxParts) parts = kMaxParts;
  if (parts <= 1) return CarrySideBySide(kernels, radix, h, r2, lo, hi, s, d, c, peak);
  const int size = (hi - lo) / parts;  // part k covers top(k) - size .. top(k), the last to lo
  auto top = [&](int k) { return hi - k * size; };
  auto bottom = [&](int k) { return k == parts - 1 ? lo : hi - (k + 1) * size; };
  Carry guess[kMaxParts];
  Carry out[kMaxParts];
  double far[kMaxParts];
  const Carry none{static_cast<std::int64_t>(radix), -1};
  ParallelFor(parts, [&](int k) {
    Carry start = c;
    if (k > 0) {
      start = none;
      for (int q = top(k) + kWarmUp - 1; q >= top(k); --q) CarryStep(radix, r2, h * s[q], &start);
      guess[k] = start;
    }
    far[k] = *peak;
    out[k] = CarrySideBySide(kernels, radix, h, r2, bottom(k), top(k), s, d, start, &far[k]);
  });
  Carry truth = out[0];
  for (int k = 1; k < parts; ++k) {
    if (!(guess[k] == truth)) {
      out[k] = CarrySideBySide(kernels, radix, h, r2, bottom(k), top(k), s, d, truth, &far[k]);
    }
    truth = out[k];
  }
  for (int k = 0; k < parts; ++k) {
    if (far[k] > *peak) *peak = far[k];
  }
  return truth;
}

}  // namespace tesmora
