// The choice of the load and carry kernels by level.
#include "fftmul/carry_kernels.h"

namespace tesmora {

// The only place that maps a level to its load and carry kernels.
const CarryKernels& CarryKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  return TableForLevel(level, PlainCarryKernels, Avx2CarryKernels, Avx512CarryKernels);
#else
  return TableForLevel(level, PlainCarryKernels);
#endif
}

}  // namespace tesmora
