// The vector level of the processor.
#include "cpu/simd_level.h"

namespace tesmora {

namespace {

SimdLevel Detect() {
#if TESMORA_X86_VECTORS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("fma")) {
    return SimdLevel::kAvx512;
  }
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdLevel::kAvx2;
#endif
  return SimdLevel::kPlain;
}

}  // namespace

SimdLevel DetectedSimdLevel() {
  static const SimdLevel detected = Detect();
  return detected;
}

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return "avx512";
    case SimdLevel::kAvx2:
      return "avx2";
    case SimdLevel::kPlain:
      break;
  }
  return "plain";
}

SimdLevel SupportedSimdLevel(SimdLevel level) {
  const SimdLevel detected = DetectedSimdLevel();
  return static_cast<int>(level) > static_cast<int>(detected) ? detected : level;
}

}  // namespace tesmora
