// The choice of the transform kernels by level.
#include "fft/kernel_table.h"

// The one place that maps a level to its transform kernels.
const FftKernels& FftKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  switch (SupportedSimdLevel(level)) {
    case SimdLevel::kAvx512:
      return Avx512FftKernels();
    case SimdLevel::kAvx2:
      return Avx2FftKernels();
    case SimdLevel::kPlain:
      break;
  }
#else
  (void)level;
#endif
  return PlainFftKernels();
}
