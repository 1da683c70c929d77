// The choice of the word kernels by level.
#include "bignum/word_kernels.h"

namespace tesmora {

// The only place that maps a level to its word kernels.
const WordKernels& WordKernelsFor(SimdLevel level) {
  return TableForLevel(level, TESMORA_LEVEL_TABLES(WordKernels));
}

}  // namespace tesmora
