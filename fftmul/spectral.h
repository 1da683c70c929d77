// Products of loaded sample buffers in the transform domain.  A real transform
// of length L is a complex transform of L / 2 points; the real split, the
// pointwise product and the merge share one pass over pairs of elements.
// A, B: loaded samples (WordsToSamples: those above LoadedSamples(L) are 0
// and not read); K: a split spectrum kept from an earlier product;
// P: an open (not yet merged) product.  All are SampleBuffers of L + 2 doubles.
// Spectra are kept in bit-reversed order (ComplexFftForwardReversed), and the
// tables have the layout of the transforms in that order (fft/fft.h).
#ifndef TESMORA_FFTMUL_SPECTRAL_H_
#define TESMORA_FFTMUL_SPECTRAL_H_

#include <cstdint>

#include "fft/tables.h"
#include "fftmul/samples.h"

namespace tesmora {

// B = A * B as samples; A keeps its split spectrum.
void SpectralMul(int L, SampleBuffer A, SampleBuffer B, FftIndexTable index_table,
                 FftTrigTable trig_table);

// B = K * B as samples; K is read only.
void SpectralMulKept(int L, const SampleBuffer K, SampleBuffer B, FftIndexTable index_table,
                     FftTrigTable trig_table);

// K = A * K as samples; A keeps its split spectrum.
void SpectralMulIntoKept(int L, SampleBuffer A, SampleBuffer K, FftIndexTable index_table,
                         FftTrigTable trig_table);

// B = A * B as an open product (no backward transform); A keeps its split spectrum.
void SpectralMulOpen(int L, SampleBuffer A, SampleBuffer B, FftIndexTable index_table,
                     FftTrigTable trig_table);

// P = P + K * A as samples; K is read only, A is left as its raw spectrum.
void SpectralMulAccumulate(int L, const SampleBuffer K, SampleBuffer A, SampleBuffer P,
                           FftIndexTable index_table, FftTrigTable trig_table);

// A = A^2 as samples.
void SpectralSquare(int L, SampleBuffer A, FftIndexTable index_table, FftTrigTable trig_table);

// K = K^2 as samples; the split spectrum is consumed.
void SpectralSquareKept(int L, SampleBuffer K, FftIndexTable index_table, FftTrigTable trig_table);

// The middle of three of the products above, for callers that run the
// transforms themselves (ComplexFftForwardReversed(L, S + 1, .., true) and
// ComplexFftBackwardReversed(L, S + 1, ..) after ComplexFftPrepareReversed),
// so that two of them may run at once.  Each leaves the backward transform
// to the caller.
// SpectralMul = forward A, forward B, SpectralMulPairs, backward B.
void SpectralMulPairs(int L, SampleBuffer A, SampleBuffer B, FftIndexTable index_table,
                      FftTrigTable trig_table);
// SpectralMulOpen = forward A, forward B, SpectralMulOpenPairs.
void SpectralMulOpenPairs(int L, SampleBuffer A, SampleBuffer B, FftIndexTable index_table,
                          FftTrigTable trig_table);
// SpectralMulPairs(L, A, B, ..) followed by SpectralSquareKeptPairs(L, A, ..),
// bit for bit, in one pass: B receives the product, A its square.
void SpectralMulSquarePairs(int L, SampleBuffer A, SampleBuffer B, FftIndexTable index_table,
                            FftTrigTable trig_table);
// SpectralSquareKept = SpectralSquareKeptPairs, backward K.  Reads the tables only.
void SpectralSquareKeptPairs(int L, SampleBuffer K, const FftIndexTable index_table,
                             const FftTrigTable trig_table);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_SPECTRAL_H_
