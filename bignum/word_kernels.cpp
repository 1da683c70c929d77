// The choice of the word kernels by level.
#include "bignum/word_kernels.h"

namespace tesmora {

// The only place that maps a level to its word kernels.
const WordKernels& WordKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  return TableForLevel(level, PlainWordKernels, Avx2WordKernels, Avx512WordKernels);
#else
  return TableForLevel(level, PlainWordKernels);
#endif
}

}  // namespace tesmora
