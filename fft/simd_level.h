// The vector instruction sets the arithmetic's kernels come in, and the one
// question to the processor about which of them it runs.
#ifndef TESMORA_FFT_SIMD_LEVEL_H_
#define TESMORA_FFT_SIMD_LEVEL_H_

// Set to 1 by the build where the AVX2 and AVX-512 kernels are compiled in
// (x86-64 with the vector paths on); elsewhere every level is the plain one.
#ifndef TESMORA_X86_VECTORS
#define TESMORA_X86_VECTORS 0
#endif

namespace tesmora {

// kAvx2 takes FMA with AVX2: its butterflies use the alternating adds.
enum class SimdLevel { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// The best level this processor and this build run.
SimdLevel DetectedSimdLevel();

// level, lowered to DetectedSimdLevel() when above it.
SimdLevel SupportedSimdLevel(SimdLevel level);

// The table a family of kernels has for level, from the family's accessor of
// each instruction set (the plain one alone where the build has no vector
// kernels).  Each family maps levels to its tables here and nowhere else.
template <class Table>
const Table& TableForLevel(SimdLevel level, const Table& (*plain)(),
                           const Table& (*avx2)() = nullptr,
                           const Table& (*avx512)() = nullptr) {
  switch (SupportedSimdLevel(level)) {
    case SimdLevel::kAvx512:
      return avx512();
    case SimdLevel::kAvx2:
      return avx2();
    case SimdLevel::kPlain:
      break;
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

#endif  // TESMORA_FFT_SIMD_LEVEL_H_
