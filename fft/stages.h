// The radix-8 butterfly stages behind ComplexFft, with the kernels of the
// current vector level, shared over the current pool for long transforms; the
// result is bit for bit that of the plain level on one thread in every case.
// Strides are in doubles; a point is two doubles (re, im).
#ifndef TESMORA_FFT_STAGES_H_
#define TESMORA_FFT_STAGES_H_

namespace tesmora {

// Requires n >= 16.  The radix-8 stage of stride 2; bit for bit FftMiddleStage(n, 2, ..).
void FftFirstStage(int n, double* a, const double* w);

// Requires l >= 2 a power of two, 8l <= n.  One radix-8 stage of stride l.
void FftMiddleStage(int n, int l, double* a, const double* w);

// Requires n >= 4, a in bit-reversed order.  All passes of the positive-exponent transform.
void FftForwardStages(int n, double* a, const double* w);

// Requires n >= 4, a conjugated and bit-reversed.  All passes of the
// negative-exponent transform; bit for bit the conjugate of FftForwardStages.
void FftBackwardStages(int n, double* a, const double* w);

}  // namespace tesmora

#endif  // TESMORA_FFT_STAGES_H_
