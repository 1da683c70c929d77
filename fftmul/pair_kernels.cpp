// The choice of the pair passes by level.
#include "fftmul/pair_kernels.h"

// The one place that maps a level to its pair passes.
const PairKernels& PairKernelsFor(SimdLevel level) {
#if TESMORA_X86_VECTORS
  switch (SupportedSimdLevel(level)) {
    case SimdLevel::kAvx512:
      return Avx512PairKernels();
    case SimdLevel::kAvx2:
      return Avx2PairKernels();
    case SimdLevel::kPlain:
      break;
  }
#else
  (void)level;
#endif
  return PlainPairKernels();
}
