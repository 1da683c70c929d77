// The vector instruction sets the arithmetic's kernels come in, and the one
// question to the processor about which of them it runs.
#ifndef TESMORA_FFT_SIMD_LEVEL_H_
#define TESMORA_FFT_SIMD_LEVEL_H_

// Set to 1 by the build where the AVX2 and AVX-512 kernels are compiled in
// (x86-64 with the vector paths on); elsewhere every level is the plain one.
#ifndef TESMORA_X86_VECTORS
#define TESMORA_X86_VECTORS 0
#endif

enum class SimdLevel { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// The best level this processor and this build run.
SimdLevel DetectedSimdLevel();

// level, lowered to DetectedSimdLevel() when above it.
SimdLevel SupportedSimdLevel(SimdLevel level);

#endif  // TESMORA_FFT_SIMD_LEVEL_H_
