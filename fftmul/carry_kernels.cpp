// The choice of the load and carry kernels by level.
#include "fftmul/carry_kernels.h"

namespace tesmora {

// The only place that maps a level to its load and carry kernels.
const CarryKernels& CarryKernelsFor(SimdLevel level) {
  return TableForLevel(level, TESMORA_LEVEL_TABLES(CarryKernels));
}

}  // namespace tesmora
