// The butterfly stages of a transform run with the kernels of one table, in
// cache-friendly order and, for long transforms, shared over the current pool.
// The order never changes a bit: only independent butterflies move.
#ifndef TESMORA_FFT_STAGE_ORDER_H_
#define TESMORA_FFT_STAGE_ORDER_H_

#include "fft/kernel_table.h"

namespace tesmora {

// The threads that share the stages of a transform of n doubles: those of
// the current pool for long transforms, else 1.
int StageThreads(int n);

// Requires n >= 16, l >= 2 a power of two, 8l <= n.  One radix-8 stage of stride l.
void RunStage(const FftKernels& k, int n, int l, double* a, const double* w);

// Requires n >= 4, a in bit-reversed order, first 2 or (n >= 128) 16.  The
// passes of the positive-exponent transform from the stage of stride first on.
void RunForwardStages(const FftKernels& k, int n, double* a, const double* w, int first);

// Requires n >= 4, a bit-reversed and conjugated, first 2 or (n >= 128) 16;
// with conj_in (first 2, n >= 16) a not yet conjugated.  The passes of the
// negative-exponent transform from the stage of stride first on, the last
// one conjugating.
void RunBackwardStages(const FftKernels& k, int n, double* a, const double* w, int first,
                       bool conj_in);

}  // namespace tesmora

#endif  // TESMORA_FFT_STAGE_ORDER_H_
