// The table of transform kernels of one vector level: the butterfly stages,
// the final passes and the bit-reversal tiles.  Each kernel works on a
// caller-given range of blocks or columns, so that stage_order.cpp can order
// and share the work; every table rounds bit for bit as the plain one.
#ifndef TESMORA_FFT_KERNEL_TABLE_H_
#define TESMORA_FFT_KERNEL_TABLE_H_

#include <cstdint>

#include "cpu/context.h"
#include "cpu/simd_level.h"

namespace tesmora {

struct FftKernels {
  // Radix-8 stage of stride l (l >= 2 a power of two) over blocks r0 .. r1 - 1
  // (block r at 8l*r); columns c0 .. c1 - 2 of each block (multiples of 16,
  // or 0 .. l).
  void (*stage)(int l, double* a, const double* w, int r0, int r1, int c0, int c1);
  // The final passes of stride l >= 2 over columns c0 .. c1 - 2 (multiples of
  // 16, or 0 .. l): radix 8 of block 0, radix 4, radix 2; conj stores conjugates.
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
  // The radix-8 stage of stride 2 over blocks r0 .. r1 - 1 of conjugated points.
  void (*first_stage_conj)(double* a, const double* w, int r0, int r1);
  // The forward transform on points in natural order (natural_kernels.h):
  // the radix-8 stage with B columns over columns c0 .. c1 - 1 (multiples of
  // 8, or 0 and B) of rows 0 .. rows - 1 of 8B points at a, twiddle pairs of
  // column c at wn + 4 ws c or, wn null, at block rev(c) of w; zero_tail as
  // in NaturalColumns (rows 1 only).
  void (*natural_stage)(int B, double* a, int rows, int c0, int c1, const double* w,
                        const double* wn, long ws, bool zero_tail);
  // Its last radix-8 stage, of B = 1, 2 or 4 columns, over the S points at a
  // (none when S < 8B), and then its final radix-B butterflies (B 2 or 4).
  void (*natural_last)(int B, double* a, int S, const double* w, const double* wn, long ws,
                       bool zero_tail);
};

// The kernels of a level (the detected level where it is not available); the only place that
// maps a level to its transform kernels.
const FftKernels& FftKernelsFor(SimdLevel level);

// The transform kernels of the current context (cpu/context.h), resolved when it was
// bound: what every kernel call of the arithmetic goes through.
const FftKernels& CurrentFftKernels();

// The table of each instruction set, defined in the file compiled for it;
// the vector ones exist only where the build has the vector kernels.
const FftKernels& PlainFftKernels();
const FftKernels& Avx2FftKernels();
const FftKernels& Avx512FftKernels();

}  // namespace tesmora

#endif  // TESMORA_FFT_KERNEL_TABLE_H_
