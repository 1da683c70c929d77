// The choice of the pair passes by level.
#include "fftmul/pair_kernels.h"

namespace tesmora {

// The only place that maps a level to its pair passes.
const PairKernels& PairKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  return TableForLevel(level, PlainPairKernels, Avx2PairKernels, Avx512PairKernels);
#else
  return TableForLevel(level, PlainPairKernels);
#endif
}

}  // namespace tesmora
