// The AVX-512 intrinsics, for the files compiled with AVX-512 enabled.
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// uninitialised register, which -Wmaybe-uninitialized reports inside the
// compiler's own header.  Clang has no such warning (nor that name for it).
#ifndef TESMORA_CPU_AVX512_INTRINSICS_H_
#define TESMORA_CPU_AVX512_INTRINSICS_H_

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#endif  // TESMORA_CPU_AVX512_INTRINSICS_H_
