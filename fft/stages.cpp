// The butterfly stages: the kernels of the current level in the order of stage_order.cpp.
#include "fft/stages.h"

#include "fft/kernel_table.h"
#include "cpu/parallel.h"
#include "fft/stage_order.h"

namespace tesmora {

void FftFirstStage(int n, double* a, const double* w) { FftMiddleStage(n, 2, a, w); }

void FftMiddleStage(int n, int l, double* a, const double* w) {
  RunStage(CurrentFftKernels(), n, l, a, w);
}

// Radix-8 stages of stride 2, 16, .. while they fit, then a radix-4 or radix-2
// pass for the remaining index bits.
void FftForwardStages(int n, double* a, const double* w) {
  RunForwardStages(CurrentFftKernels(), n, a, w, 2);
}

// As FftForwardStages, but the last pass is always a conjugating one (radix 8,
// 4 or 2), so the result is the exact conjugate of the forward passes.
void FftBackwardStages(int n, double* a, const double* w) {
  RunBackwardStages(CurrentFftKernels(), n, a, w, 2, false);
}

}  // namespace tesmora
