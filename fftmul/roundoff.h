// The round-off watch of the conversions back to words.  SamplesToWords
// rounds every scaled sample it reads (2/L times a sample of the transform
// region) to an integer; the watch keeps the largest distance of such a
// sample from its nearest integer, the margin that decides whether the words
// are right.  Correct transforms of the run's lengths stay far below 0.5; a
// distance near 0.5 means that a transform went wrong (faulty hardware) or
// that the length is beyond what doubles carry.
//
// The peak belongs to the computation: it is the round-off watch of the
// context bound to the thread (cpu/context.h), since the multiplication
// operations have no argument that could carry it up to the run.  Conversions
// on any thread of the computation raise it, once per conversion; a run
// resets it before a stage and reads it after.  Two computations, each with
// its own binding, never see each other's peaks.  A NaN sample is not seen
// here: it leaves wrong words, which the run's check of the digits finds.
#ifndef TESMORA_FFTMUL_ROUNDOFF_H_
#define TESMORA_FFTMUL_ROUNDOFF_H_

#include <cmath>

namespace tesmora {

// Adding and then subtracting 1.5 * 2^52 rounds a double of magnitude below
// 2^51 to the nearest integer (ties to even): the sum has no bits below 1.
// Beyond 2^51, where no correct sample lies, the difference can reach 1 or
// more, which the watch then reports like any large distance.
constexpr double kNearestShift = 0x1.8p52;

// |x - nearest integer to x|: 0 to 0.5 for |x| < 2^51.  The vector kernels
// compute the same with the same two additions.
inline double RoundoffDistance(double x) {
  return std::fabs(x - ((x + kNearestShift) - kNearestShift));
}

// The current computation's largest distance since the last reset (0 after
// a reset).
double RoundoffPeak();

// Sets the current computation's peak to 0.
void ResetRoundoffPeak();

// Raises the current computation's peak to distance when it is larger.  Safe
// from any thread of the computation.
void RaiseRoundoffPeak(double distance);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_ROUNDOFF_H_
