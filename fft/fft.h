// The complex transform and its tables.
//
// FftIndexTable (int32_t, caller-owned): word 0 = T, the size of the twiddle
// part in doubles (0: tables not built); word 1 = Q, the size of the cosine
// part (1: empty); words 2.. = the bit-reversal work area, scratch for every
// bit reversal.  FftTrigTable (double, caller-owned): the twiddle part
// (T doubles) followed by the cosine part (Q doubles).
//
// For the largest transform of n_max doubles the caller provides an index table
// of FftIndexTableItch(n_max) words and a trig table of FftTrigTableItch(n_max)
// doubles (fft/tables.h), with word 0 of the index table set to 0 before the
// first call.
#ifndef TESMORA_FFT_FFT_H_
#define TESMORA_FFT_FFT_H_

#include <cstdint>

#include "fft/tables.h"

namespace tesmora {

// Requires n a power of two >= 2, tables sized for n.  Transforms the n / 2
// interleaved complex points of a in place, unscaled, natural order:
// X_k = sum_j x_j exp(s * 2 pi i j k / (n / 2)), s = +1 for sign >= 0, else -1.
// Rebuilds the twiddle part when n > 4T (which empties the cosine part).
void ComplexFft(int n, int sign, double* a, FftIndexTable index_table, FftTrigTable trig_table);

// Requires n a power of two >= 2, tables sized for n.  Builds what a transform
// of n doubles reads: the twiddle part when n > 4T, the bit-reversal offsets.
void ComplexFftPrepare(int n, FftIndexTable index_table, FftTrigTable trig_table);

// Requires the tables as ComplexFftPrepare(n, ..) left them (no transform of
// another length since; the process aborts when they hold another length's
// offsets or too short a twiddle part).  ComplexFft without writing the
// tables, so that transforms of length n on distinct arrays may run at once.
void ComplexFftPrepared(int n, int sign, double* a, const FftIndexTable index_table,
                        const FftTrigTable trig_table);

// The transforms in bit-reversed order, for products that meet in the
// transform domain: the forward one takes points in natural order and leaves
// point k of the spectrum at position rev(k) (rev reversing log2(n / 2)
// bits), the backward one takes them so and gives points in natural order,
// with no permutation pass.  Their trig table holds the twiddle part (T
// doubles), its natural copy (T doubles, InitNaturalTwiddles), then the
// cosine part: FftReversedTrigTableItch(n_max) doubles for the largest
// transform of n_max doubles.  Such tables are prepared only by ComplexFftPrepareReversed.

// Requires n a power of two >= 2, tables of that layout sized for n.  Builds
// what the transforms of n doubles in bit-reversed order read; rebuilding the
// twiddle part empties the cosine part.
void ComplexFftPrepareReversed(int n, FftIndexTable index_table, FftTrigTable trig_table);

// Requires the tables as ComplexFftPrepareReversed(n, ..) left them.  Bit
// for bit ComplexFftPrepared(n, 1, ..) followed by the bit reversal of the
// points; with zero_tail the doubles from n / 2 + 1 on count as 0 (for n >=
// 128 they are not read, below they are set to 0 first).
void ComplexFftForwardReversed(int n, double* a, const FftIndexTable index_table,
                               const FftTrigTable trig_table, bool zero_tail);

// Requires the tables as ComplexFftPrepareReversed(n, ..) left them.  Bit
// for bit the bit reversal of the points followed by ComplexFftPrepared(n, -1, ..).
void ComplexFftBackwardReversed(int n, double* a, const FftIndexTable index_table,
                                const FftTrigTable trig_table);

}  // namespace tesmora

#endif  // TESMORA_FFT_FFT_H_
