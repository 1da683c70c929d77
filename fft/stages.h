// Bit reversal and the radix-8 butterfly stages behind ComplexFft.
// Strides and offsets are in doubles; a point is two doubles (re, im).
// Each routine runs the vector kernels of ActiveSimdLevel() and, for long
// transforms, shares its work over ActivePool(); the result is bit for bit
// that of the plain path (SimdLevel::kPlain, one thread) in every case.
#ifndef TESMORA_FFT_STAGES_H_
#define TESMORA_FFT_STAGES_H_

#include <cstdint>

// Requires n a power of two >= 2 and 2^floor((log2 n - 1) / 2) words at v.
// Permutes the n / 2 points of a into bit-reversed order; v is rewritten.
void BitReverse(int n, std::int32_t* v, double* a);

// As BitReverse, and conjugates every point exactly once.
void BitReverseConj(int n, std::int32_t* v, double* a);

// Requires n a power of two >= 2 and 2^floor((log2 n - 1) / 2) words at v.
// Writes to v the reversed offsets that BitReverseBuilt(n, ..) reads.
void BitReverseIndex(int n, std::int32_t* v);

// Requires v as BitReverseIndex(n, v) left it.  BitReverse without writing v,
// so that transforms of one length on distinct arrays may run at once.
void BitReverseBuilt(int n, const std::int32_t* v, double* a);

// Requires v as BitReverseIndex(n, v) left it.  BitReverseConj without writing v.
void BitReverseConjBuilt(int n, const std::int32_t* v, double* a);

// Requires n >= 16.  The radix-8 stage of stride 2; bit for bit FftMiddleStage(n, 2, ..).
void FftFirstStage(int n, double* a, const double* w);

// Requires l >= 2 a power of two, 8l <= n.  One radix-8 stage of stride l.
void FftMiddleStage(int n, int l, double* a, const double* w);

// Requires n >= 4, a in bit-reversed order.  All passes of the positive-exponent transform.
void FftForwardStages(int n, double* a, const double* w);

// Requires n >= 4, a conjugated and bit-reversed.  All passes of the
// negative-exponent transform; bit for bit the conjugate of FftForwardStages.
void FftBackwardStages(int n, double* a, const double* w);

#endif  // TESMORA_FFT_STAGES_H_
