// The bit-reversal permutation of the points of a transform, in place, with
// the tiles of the current vector level and, for long transforms, shared over
// the current pool.  Offsets are in doubles; a point is two doubles (re, im).
#ifndef TESMORA_FFT_BIT_REVERSE_H_
#define TESMORA_FFT_BIT_REVERSE_H_

#include <cstdint>

namespace tesmora {

// Requires n a power of two >= 2 and 2^floor((log2 n - 1) / 2) words at v.
// Permutes the n / 2 points of a into bit-reversed order; v is rewritten.
void BitReverse(int n, std::int32_t* v, double* a);

// As BitReverse, and conjugates every point exactly once.
void BitReverseConj(int n, std::int32_t* v, double* a);

// Requires n a power of two >= 2 and 2^floor((log2 n - 1) / 2) words at v.
// Writes to v the reversed offsets that BitReverseBuilt(n, ..) reads.
void BitReverseIndex(int n, std::int32_t* v);

// Requires v as BitReverseIndex(n, v) left it.  BitReverse without writing v,
// so that transforms of one length on distinct arrays may run at once.
void BitReverseBuilt(int n, const std::int32_t* v, double* a);

// Requires v as BitReverseIndex(n, v) left it.  BitReverseConj without writing v.
void BitReverseConjBuilt(int n, const std::int32_t* v, double* a);

}  // namespace tesmora

#endif  // TESMORA_FFT_BIT_REVERSE_H_
