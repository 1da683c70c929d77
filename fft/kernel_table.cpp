// The choice of the transform kernels by level.
#include "fft/kernel_table.h"

namespace tesmora {

// The only place that maps a level to its transform kernels.
const FftKernels& FftKernelsFor(SimdLevel level) {
  return TableForLevel(level, TESMORA_LEVEL_TABLES(FftKernels));
}

}  // namespace tesmora
