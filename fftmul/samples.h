// SampleBuffer: L + 2 caller-owned doubles that carry one operand or one
// product through the transform.  [0] exponent slot, [1 .. L] transform region
// (position p in sample p + 1), [L + 1] lead slot (sign times the first loaded
// word; after a product, the product of the lead slots).
#ifndef TESMORA_FFTMUL_SAMPLES_H_
#define TESMORA_FFTMUL_SAMPLES_H_

#include <cstddef>

#include "bignum/bignum.h"

namespace tesmora {

// A SampleBuffer as the operations take it: the caller's L + 2 doubles.  An
// array type, so that a parameter `SampleBuffer S` is a `double*`.
using SampleBuffer = double[];

// Doubles of a SampleBuffer for transform length L: L + 2.
inline std::size_t SampleBufferItch(int L) { return static_cast<std::size_t>(L) + 2; }

// The last sample of a load of length L that WordsToSamples writes: the
// samples above it are 0, and the forward transform of a load
// (ComplexFftForwardReversed with its zero tail) counts them so without
// reading them.
inline int LoadedSamples(int L) { return L / 2 + 1; }

// Requires L a power of two >= 2, S of L + 2 doubles.  Loads
// k = min(L/2 + 1, n - start) digit words of x from word start as balanced
// samples (none when start >= n) and writes S but the samples above
// LoadedSamples(L).
void WordsToSamples(int n, int R, int L, int start, const BigNum x, SampleBuffer S);

// Requires S to hold a back-transformed spectral product, count >= 1.  Writes
// words 0 .. count + 1 of out: the product rounded to count digit words.
// Samples 1 and L + 1 of S are rewritten.  Raises the round-off watch
// (fftmul/roundoff.h) to the largest distance of a scaled sample it reads
// from its nearest integer.
void SamplesToWords(int count, int R, int L, SampleBuffer S, BigNum out);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_SAMPLES_H_
