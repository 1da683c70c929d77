// The carry pass of the conversion back to words, run by run: the carries,
// and the kernel that advances runs side by side.  The kernel is written once
// over a lane type T: the lane of one double is the plain path
// (carry_plain.cpp), the vector lanes are compiled for each instruction set
// in their own files; the rest of the build never sees those instructions.
#ifndef TESMORA_FFTMUL_CARRY_RUNS_H_
#define TESMORA_FFTMUL_CARRY_RUNS_H_

#include <concepts>
#include <cstdint>

#include "bignum/bignum.h"
#include "cpu/lanes.h"
#include "fftmul/roundoff.h"

namespace tesmora {

namespace carry_runs {

// The carries of the conversion: w into the position being built, v into the
// one above it.  The same value has more than one form (w = R, v = -1 is a
// carry of 0); the steps are a function of the form, not only the value.
struct Carry {
  std::int64_t w;
  std::int64_t v;
  bool operator==(const Carry&) const = default;
};

// Words of one run at most, and warm-up positions of a guessed run.
constexpr int kRunWords = 64;
constexpr int kWarmUp = 4;

// The kernels are internal to each including file, which compiles them for
// its own instructions.
namespace {

// A base lane (cpu/lanes.h) with kVectors (vectors of runs that advance side
// by side), Transpose (of kLanes vectors as a kLanes x kLanes matrix),
// StoreWordsU (the lanes, integral, as BigWords) and KeepFirst (lane 0 of the
// second operand, the rest of the first).
template <class T>
concept CarryLane = DoubleLane<T> && requires(typename T::V a, typename T::V* rows, BigWord* d) {
  { T::kVectors } -> std::convertible_to<int>;
  T::Transpose(rows);
  T::StoreWordsU(d, a);
  { T::KeepFirst(a, a) } -> std::same_as<typename T::V>;
};

// The lane of one run of one double: the single chain of the carries.
struct PlainLaneRuns : PlainLane {
  static constexpr int kVectors = 1;
  static void StoreWordsU(BigWord* p, V a) { *p = static_cast<BigWord>(a); }
  static void Transpose(V*) {}
  static V KeepFirst(V, V first) { return first; }
};

// One position of the conversion in every lane: xs is h times the position's
// sample, *w the carry into the position and *v the one into the position
// above.  Moves the carries one position up and returns the digit word,
// integral, as a double.  The carries are integers well below 2^53, which
// doubles hold exactly, so every lane computes the words of the single chain.
template <CarryLane T>
typename T::V Step(typename T::V r2, typename T::V radix, typename T::V xs, typename T::V* w,
                   typename T::V* v) {
  using V = typename T::V;
  const V A = T::Mul(T::Add(T::Add(xs, *w), T::Set1(0.5)), r2);
  const V B = T::Sub(T::Trunc(A), T::Set1(1.0));
  const V A2 = T::Mul(T::Sub(A, B), radix);
  const V t = T::Trunc(A2);
  *w = T::Add(*v, t);
  *v = B;
  return T::Mul(T::Sub(A2, t), radix);
}

// Runs k = 0 .. T::kVectors * T::kLanes - 1 of a block ending at hi, run k covering
// positions hi - (k + 1) rw .. hi - k rw - 1, rw <= kRunWords, from samples
// s[q] into words d[q].  With guess set, run 0 starts from carry[0] and every
// other run k from the guess that kWarmUp positions above it give when
// started from carry[0] (written to guess[k]); with guess null, run k starts
// from carry[k].  Leaves the carry out of run k in carry[k].  Returns the
// larger of peak and the round-off distance (RoundoffDistance) of every
// scaled sample of the runs.
template <CarryLane T>
double Advance(double radix, double h, double r2, int rw, int hi, const double* s, BigWord* d,
               Carry* carry, Carry* guess, double peak) {
  using V = typename T::V;
  constexpr int kLanes = T::kLanes;
  constexpr int kVectors = T::kVectors;
  constexpr int kRuns = kVectors * kLanes;
  const V R2 = T::Set1(r2);
  const V RR = T::Set1(radix);
  const V H = T::Set1(h);
  const V nearest = T::Set1(kNearestShift);
  alignas(64) double wv[2][kRuns];
  for (int k = 0; k < kRuns; ++k) {
    const Carry& from = guess != nullptr ? carry[0] : carry[k];
    wv[0][k] = static_cast<double>(from.w);
    wv[1][k] = static_cast<double>(from.v);
  }
  V w[kVectors], v[kVectors];
  for (int g = 0; g < kVectors; ++g) {
    w[g] = T::Load(&wv[0][kLanes * g]);
    v[g] = T::Load(&wv[1][kLanes * g]);
  }
  // The scaled samples in step order, one lane a run.  Steps come in squares
  // of kLanes runs by kLanes steps: a run's steps lie backwards in memory, so
  // the square of rows, transposed, holds the steps downwards.
  const int whole = rw - rw % kLanes;  // steps moved in squares; the rest one by one
  alignas(64) double x[kWarmUp + kRunWords][kRuns];
  for (int k = 0; k < kRuns; ++k) {
    // Run 0 takes no warm-up; its positions above the block may not exist.
    const double* run = s + hi - k * rw - 1;
    for (int j = -kWarmUp; j < 0 && guess != nullptr; ++j) {
      x[kWarmUp + j][k] = k == 0 ? 0.0 : h * run[-j];
    }
    for (int j = whole; j < rw; ++j) x[kWarmUp + j][k] = h * run[-j];
  }
  // The round-off watch, off the carry chains: the largest and smallest
  // x - nearest(x) of the scaled samples (not of the warm-up positions),
  // taken as the squares are moved.
  V above[kLanes], below[kLanes];
  for (int e = 0; e < kLanes; ++e) above[e] = below[e] = T::Set1(0.0);
  auto watch = [&](int e, V xs) {
    const V off = T::Sub(xs, T::Sub(T::Add(xs, nearest), nearest));
    above[e] = T::Max(above[e], off);
    below[e] = T::Min(below[e], off);
  };
  for (int k0 = 0; k0 < kRuns; k0 += kLanes) {
    for (int j0 = 0; j0 < whole; j0 += kLanes) {
      V rows[kLanes];
      for (int i = 0; i < kLanes; ++i) rows[i] = T::Load(s + hi - (k0 + i) * rw - j0 - kLanes);
      T::Transpose(rows);  // rows[e]: step j0 + kLanes - 1 - e of each run
      for (int e = 0; e < kLanes; ++e) {
        const V xs = T::Mul(H, rows[e]);
        watch(e, xs);
        T::Store(&x[kWarmUp + j0 + kLanes - 1 - e][k0], xs);
      }
    }
  }
  for (int j = whole; j < rw; ++j) {
    for (int g = 0; g < kVectors; ++g) watch(0, T::Load(&x[kWarmUp + j][kLanes * g]));
  }
  const V w0 = w[0], v0 = v[0];
  // The samples and words of the next block down are fetched while the
  // chains run, a step's share of its lines at each step: the runs read
  // kRuns streams at once, more than the hardware prefetchers follow.  The
  // addresses are only hints (they may lie before the arrays), so they are
  // formed as integers.
  constexpr std::uintptr_t kSampleLines = (kRuns + 7) / 8;  // 64-byte lines a step
  constexpr std::uintptr_t kWordLines = (kRuns + 15) / 16;
  const std::uintptr_t back = static_cast<std::uintptr_t>(2 * kRuns * rw - hi);
  const std::uintptr_t next_s = reinterpret_cast<std::uintptr_t>(s) - back * sizeof(double);
  const std::uintptr_t next_d = reinterpret_cast<std::uintptr_t>(d) - back * sizeof(BigWord);
  const int first = guess != nullptr ? -kWarmUp : 0;
  for (int j = first; j < rw; ++j) {
    const std::uintptr_t step = static_cast<std::uintptr_t>(j - first);
    for (std::uintptr_t q = 0; q < kSampleLines; ++q) {
      __builtin_prefetch(reinterpret_cast<const void*>(next_s + (step * kSampleLines + q) * 64));
    }
    for (std::uintptr_t q = 0; q < kWordLines; ++q) {
      __builtin_prefetch(reinterpret_cast<const void*>(next_d + (step * kWordLines + q) * 64), 1);
    }
    if (j == 0 && guess != nullptr) {
      // End of the warm-up: note the guesses, put run 0 back at its carry.
      for (int g = 0; g < kVectors; ++g) {
        T::Store(&wv[0][kLanes * g], w[g]);
        T::Store(&wv[1][kLanes * g], v[g]);
      }
      for (int k = 1; k < kRuns; ++k) {
        guess[k] = {static_cast<std::int64_t>(wv[0][k]), static_cast<std::int64_t>(wv[1][k])};
      }
      w[0] = T::KeepFirst(w[0], w0);
      v[0] = T::KeepFirst(v[0], v0);
    }
    // Each step's low parts replace its scaled samples, which no later step reads.
    for (int g = 0; g < kVectors; ++g) {
      double* row = &x[kWarmUp + j][kLanes * g];
      const V low = Step<T>(R2, RR, T::Load(row), &w[g], &v[g]);
      if (j >= 0) T::Store(row, low);
    }
  }
  for (int k0 = 0; k0 < kRuns; k0 += kLanes) {
    for (int j0 = 0; j0 < whole; j0 += kLanes) {
      V rows[kLanes];
      for (int e = 0; e < kLanes; ++e) rows[e] = T::Load(&x[kWarmUp + j0 + kLanes - 1 - e][k0]);
      T::Transpose(rows);  // rows[i]: the words of run k0 + i, upwards from the lowest
      for (int i = 0; i < kLanes; ++i) {
        T::StoreWordsU(d + hi - (k0 + i) * rw - j0 - kLanes, rows[i]);
      }
    }
  }
  for (int k = 0; k < kRuns; ++k) {
    BigWord* run = d + hi - k * rw - 1;
    for (int j = whole; j < rw; ++j) run[-j] = static_cast<BigWord>(x[kWarmUp + j][k]);
  }
  for (int g = 0; g < kVectors; ++g) {
    T::Store(&wv[0][kLanes * g], w[g]);
    T::Store(&wv[1][kLanes * g], v[g]);
  }
  for (int k = 0; k < kRuns; ++k) {
    carry[k] = {static_cast<std::int64_t>(wv[0][k]), static_cast<std::int64_t>(wv[1][k])};
  }
  alignas(64) double lanes[2][kLanes];
  for (int e = 0; e < kLanes; ++e) {
    T::Store(lanes[0], above[e]);
    T::Store(lanes[1], below[e]);
    for (int i = 0; i < kLanes; ++i) {
      if (lanes[0][i] > peak) peak = lanes[0][i];
      if (-lanes[1][i] > peak) peak = -lanes[1][i];
    }
  }
  return peak;
}

}  // namespace

}  // namespace carry_runs

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_CARRY_RUNS_H_
