// The order of the butterflies of the forward transform on points in
// natural order (natural_kernels.h), which leaves the spectrum in
// bit-reversed order.  The order never changes a bit: only independent
// butterflies move.
#ifndef TESMORA_FFT_NATURAL_ORDER_H_
#define TESMORA_FFT_NATURAL_ORDER_H_

#include "fft/kernel_table.h"

namespace tesmora {

// Where the order changes with the size, for the caches and pages of today's
// machines; tests shrink it to reach the long transforms' paths.
struct NaturalShape {
  // Rows that the first stages' pass leaves, at most (4 MiB of points), where
  // three stages in that pass can have it so.
  int row_points = 1 << 18;
  // Tables from this many blocks on (32 MiB) give the stages of long twiddle
  // strides their pairs from the twiddle part itself.
  int far_blocks = 1 << 20;
};

// Requires n >= 128 a power of two, w the twiddle part and wn its natural
// copy for bt >= n / 16 blocks.  The positive-exponent transform of the n / 2
// points of a in natural order, point k of the result left at position
// rev(k); with zero_tail the doubles from n / 2 + 1 on count as 0 and are not
// read.
void RunForwardNatural(const FftKernels& k, int n, double* a, const double* w, const double* wn,
                       int bt, bool zero_tail, const NaturalShape& shape = NaturalShape{});

}  // namespace tesmora

#endif  // TESMORA_FFT_NATURAL_ORDER_H_
