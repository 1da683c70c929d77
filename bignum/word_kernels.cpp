// The choice of the word kernels by level.
#include "bignum/word_kernels.h"

// The one place that maps a level to its word kernels.
const WordKernels& WordKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  switch (SupportedSimdLevel(level)) {
    case SimdLevel::kAvx512:
      return Avx512WordKernels();
    case SimdLevel::kAvx2:
      return Avx2WordKernels();
    case SimdLevel::kPlain:
      break;
  }
#else
  (void)level;
#endif
  return PlainWordKernels();
}
