// The choice of the pair passes by level.
#include "fftmul/pair_kernels.h"

namespace tesmora {

// The only place that maps a level to its pair passes.
const PairKernels& PairKernelsFor(SimdLevel level) {
  return TableForLevel(level, TESMORA_LEVEL_TABLES(PairKernels));
}

}  // namespace tesmora
