// The vector instruction sets the arithmetic's kernels come in, the levels of
// this build and the ones of them this processor runs.
#ifndef TESMORA_CPU_SIMD_LEVEL_H_
#define TESMORA_CPU_SIMD_LEVEL_H_

#include <cstddef>
#include <span>

// Set to 1 by the build where the AVX2 and AVX-512 kernels are compiled in
// (x86-64 with the vector paths on); elsewhere the build has the plain level
// alone.
#ifndef TESMORA_X86_VECTORS
#define TESMORA_X86_VECTORS 0
#endif

namespace tesmora {

// kAvx2 takes FMA with AVX2: its butterflies use the alternating adds.  The
// values are names, not ranks: levels are never compared as numbers, a level
// is usable when it is in AvailableSimdLevels().
enum class SimdLevel { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// Every level there is, the names --level knows: the one list that tests and
// options go through (a level this build or processor lacks is then refused
// or reported as skipped by name).
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::kPlain, SimdLevel::kAvx2,
                                            SimdLevel::kAvx512};
inline constexpr int kSimdLevelCount = sizeof kSimdLevels / sizeof kSimdLevels[0];

// The levels this build has kernels for, the plain level first and the
// preferred one last.  Every family of kernels has one table for each.
inline constexpr SimdLevel kBuildSimdLevels[] = {
    SimdLevel::kPlain,
#if TESMORA_X86_VECTORS
    SimdLevel::kAvx2,
    SimdLevel::kAvx512,
#endif
};
inline constexpr int kBuildSimdLevelCount = sizeof kBuildSimdLevels / sizeof kBuildSimdLevels[0];

// The name of a level: "plain", "avx2", "avx512" (as --level takes it).
const char* SimdLevelName(SimdLevel level);

// The levels of this build that this processor runs, in the order of
// kBuildSimdLevels: the plain level first, the preferred one last.
std::span<const SimdLevel> AvailableSimdLevels();

// Whether level is one of AvailableSimdLevels().
bool SimdLevelAvailable(SimdLevel level);

// The preferred level of this processor and this build: the last of
// AvailableSimdLevels().
SimdLevel DetectedSimdLevel();

// level where it is available, else DetectedSimdLevel().
SimdLevel SupportedSimdLevel(SimdLevel level);

// One level's table of a family of kernels, through the family's accessor.
template <class Table>
struct LevelTable {
  SimdLevel level;
  const Table& (*table)();
};

// The table a family of kernels has for SupportedSimdLevel(level), from the
// family's list (TESMORA_LEVEL_TABLES), which holds one table for every level
// of the build.  Each family maps levels to its tables here and nowhere else.
template <class Table, std::size_t N>
const Table& TableForLevel(SimdLevel level, const LevelTable<Table> (&tables)[N]) {
  static_assert(N == kBuildSimdLevelCount, "a family has one table for each level of the build");
  const SimdLevel run = SupportedSimdLevel(level);
  for (const LevelTable<Table>& entry : tables) {
    if (entry.level == run) return entry.table();
  }
  return tables[0].table();  // not reached: every available level has its entry
}

// The list of a family's tables for TableForLevel, one per level of the build:
// Plain<Family>, and Avx2<Family> and Avx512<Family> where the build has the
// vector kernels.
#if TESMORA_X86_VECTORS
#define TESMORA_LEVEL_TABLES(Family)                                      \
  {::tesmora::SimdLevel::kPlain, Plain##Family},                          \
      {::tesmora::SimdLevel::kAvx2, Avx2##Family},                        \
      {::tesmora::SimdLevel::kAvx512, Avx512##Family}
#else
#define TESMORA_LEVEL_TABLES(Family) {::tesmora::SimdLevel::kPlain, Plain##Family}
#endif

}  // namespace tesmora

#endif  // TESMORA_CPU_SIMD_LEVEL_H_
