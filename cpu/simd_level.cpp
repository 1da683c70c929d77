// The vector levels of the build that the processor runs.
#include "cpu/simd_level.h"

#include <array>

namespace tesmora {

namespace {

// Whether the processor runs the instructions of level's kernels.
bool ProcessorRuns(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPlain:
      return true;
    case SimdLevel::kAvx2:
#if TESMORA_X86_VECTORS
      // Fills the processor data that the checks below read, which matters if detection runs
      // during static initialization, before the runtime has filled it.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
      return false;
#endif
    case SimdLevel::kAvx512:
#if TESMORA_X86_VECTORS
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("fma");
#else
      return false;
#endif
  }
  return false;
}

// Only the first count entries are valid: the unused ones are zero, which reads as kPlain.
struct Available {
  std::array<SimdLevel, kBuildSimdLevelCount> levels{};
  int count = 0;
};

// Keeps the build's order, so with AVX2 and FMA but no AVX-512 a vector build gives {kPlain,
// kAvx2} and count 2.
Available Detect() {
  Available available;
  for (SimdLevel level : kBuildSimdLevels) {
    if (ProcessorRuns(level)) available.levels[available.count++] = level;
  }
  return available;
}

const Available& AvailableLevels() {
  static const Available available = Detect();
  return available;
}

}  // namespace

// The span stays valid because it views a function-local static, filled once even under concurrent
// first calls.
std::span<const SimdLevel> AvailableSimdLevels() {
  const Available& available = AvailableLevels();
  return {available.levels.data(), static_cast<std::size_t>(available.count)};
}

bool SimdLevelAvailable(SimdLevel level) {
  for (SimdLevel available : AvailableSimdLevels()) {
    if (available == level) return true;
  }
  return false;
}

SimdLevel DetectedSimdLevel() {
  // back() needs a non-empty list, which holds because ProcessorRuns accepts kPlain
  // unconditionally.
  static const SimdLevel detected = AvailableSimdLevels().back();
  return detected;
}

SimdLevel SupportedSimdLevel(SimdLevel level) {
  return SimdLevelAvailable(level) ? level : DetectedSimdLevel();
}

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return "avx512";
    case SimdLevel::kAvx2:
      return "avx2";
    case SimdLevel::kPlain:
      // Leaves the switch so that a value outside the enum also gets a name, never null.
      break;
  }
  return "plain";
}

}  // namespace tesmora
