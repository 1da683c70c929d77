// The vector kernels behind the fast paths of the butterfly stages and the bit
// reversal, one table per instruction set.  Each kernel works on a caller-given
// range of blocks or columns, so the drivers can order and share the work;
// every one rounds bit for bit as the plain path.
#ifndef TESMORA_FFT_FAST_KERNELS_H_
#define TESMORA_FFT_FAST_KERNELS_H_

#include <cstdint>

struct FftKernels {
  // Radix-8 stage of stride l (l >= 2 a power of two) over blocks r0 .. r1 - 1
  // (block r at 8l*r); columns c0 .. c1 - 2 of each block (multiples of 16,
  // or 0 .. l).
  void (*stage)(int l, double* a, const double* w, int r0, int r1, int c0, int c1);
  // The final passes of stride l >= 16 over columns c0 .. c1 - 2 (multiples of
  // 16): radix 8 of block 0, radix 4, radix 2; conj stores conjugates.
  void (*radix8)(int l, double* a, const double* w, int c0, int c1, bool conj);
  void (*radix4)(int l, double* a, int c0, int c1, bool conj);
  void (*radix2)(int l, double* a, int c0, int c1, bool conj);
  // Part of the bit reversal of the m x m point matrix whose row k starts at
  // double v[k] (m >= 4; k0, k1, j0, j1 multiples of 4): every exchange
  // (2j + v[k], 2k + v[j]) with k0 <= k < k1, j0 <= j < j1 and j < k, in 4 x 4
  // tiles, at offset 0 and, when g > 0, again at offset g.  When conj is set,
  // every point touched is conjugated once, the diagonal points of the range
  // included.
  void (*bit_reverse_tiles)(double* a, const std::int32_t* v, int k0, int k1, int j0, int j1,
                            int g, bool conj);
};

const FftKernels& Avx2Kernels();
const FftKernels& Avx512Kernels();

// The kernels of ActiveSimdLevel(), or nullptr for the plain path.
const FftKernels* ActiveKernels();

// The drivers of the fast paths (stages_fast.cpp): the work of FftMiddleStage,
// FftForwardStages and FftBackwardStages with kernels k, in cache-friendly
// order and shared over the active pool for long transforms.  The stage
// requires n >= 16; the passes require n >= 32.
void FastStage(const FftKernels& k, int n, int l, double* a, const double* w);
void FastForwardStages(const FftKernels& k, int n, double* a, const double* w);
void FastBackwardStages(const FftKernels& k, int n, double* a, const double* w);

#endif  // TESMORA_FFT_FAST_KERNELS_H_
