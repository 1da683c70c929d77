// The choice of the load and carry kernels by level.
#include "fftmul/carry_kernels.h"

// The one place that maps a level to its load and carry kernels.
const CarryKernels& CarryKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  switch (SupportedSimdLevel(level)) {
    case SimdLevel::kAvx512:
      return Avx512CarryKernels();
    case SimdLevel::kAvx2:
      return Avx2CarryKernels();
    case SimdLevel::kPlain:
      break;
  }
#else
  (void)level;
#endif
  return PlainCarryKernels();
}
