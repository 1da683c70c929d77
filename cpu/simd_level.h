// The vector instruction sets the arithmetic's kernels come in, and the one
// question to the processor about which of them it runs.
#ifndef TESMORA_CPU_SIMD_LEVEL_H_
#define TESMORA_CPU_SIMD_LEVEL_H_

// Set to 1 by the build where the AVX2 and AVX-512 kernels are compiled in
// (x86-64 with the vector paths on); elsewhere every level is the plain one.
#ifndef TESMORA_X86_VECTORS
#define TESMORA_X86_VECTORS 0
#endif

namespace tesmora {

// kAvx2 takes FMA with AVX2: its butterflies use the alternating adds.
enum class SimdLevel { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// Every level, from the lowest up: the one list that tests, options and
// tables go through.
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::kPlain, SimdLevel::kAvx2,
                                            SimdLevel::kAvx512};
inline constexpr int kSimdLevelCount = sizeof kSimdLevels / sizeof kSimdLevels[0];

// The name of a level: "plain", "avx2", "avx512" (as --level takes it).
const char* SimdLevelName(SimdLevel level);

// The best level this processor and this build run.
SimdLevel DetectedSimdLevel();

// level, lowered to DetectedSimdLevel() when above it.
SimdLevel SupportedSimdLevel(SimdLevel level);

// The table a family of kernels has for level, from the family's accessor of
// each instruction set (the plain one alone where the build has no vector
// kernels).  A level whose accessor is missing takes the table of the level
// below it.  Each family maps levels to its tables here and nowhere else.
template <class Table>
const Table& TableForLevel(SimdLevel level, const Table& (*plain)(),
                           const Table& (*avx2)() = nullptr,
                           const Table& (*avx512)() = nullptr) {
  const Table& (*const accessors[kSimdLevelCount])() = {plain, avx2, avx512};
  for (int k = static_cast<int>(SupportedSimdLevel(level)); k > 0; --k) {
    if (accessors[k] != nullptr) return accessors[k]();
  }
  return plain();
}

// The accessors of a family's tables for TableForLevel: Plain<Family>, and
// Avx2<Family> and Avx512<Family> where the build has the vector kernels.
#if TESMORA_X86_VECTORS
#define TESMORA_LEVEL_TABLES(Family) Plain##Family, Avx2##Family, Avx512##Family
#else
#define TESMORA_LEVEL_TABLES(Family) Plain##Family
#endif

}  // namespace tesmora

#endif  // TESMORA_CPU_SIMD_LEVEL_H_
