// The choice of the transform kernels by level.
#include "fft/kernel_table.h"

namespace tesmora {

// The only place that maps a level to its transform kernels.
const FftKernels& FftKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  return TableForLevel(level, PlainFftKernels, Avx2FftKernels, Avx512FftKernels);
#else
  return TableForLevel(level, PlainFftKernels);
#endif
}

}  // namespace tesmora
