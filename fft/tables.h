// The two parts of the trigonometric table of the transforms (layout in fft.h).
#ifndef TESMORA_FFT_TABLES_H_
#define TESMORA_FFT_TABLES_H_

#include <cstdint>

namespace tesmora {

// Builds the twiddle part for T doubles into w (bit-reversed block order) and
// sets index_table[0] = T, index_table[1] = 1.  Writes nothing to w when T <= 2.
void InitTwiddleTable(int T, std::int32_t* index_table, double* w);

// Requires T a power of two >= 4 and w the twiddle part for T.  Writes its
// natural copy of T doubles to wn: the pairs of block rev(c) at 4c, rev
// reversing log2(T / 4) bits.
void InitNaturalTwiddles(int T, const double* w, double* wn);

// Builds the cosine part for Q doubles into cs and sets index_table[1] = Q:
// cs[0] = cos(pi/4), cs[k] = cos(k pi / (2Q)) / 2 for 0 < k < Q.
void InitCosineTable(int Q, std::int32_t* index_table, double* cs);

// As InitCosineTable, in bit-reversed order: cr[h] holds bit for bit the entry
// rev(h) of the cosine part for Q doubles, rev reversing the log2 Q low bits.
// A table for Q serves every shorter length as its prefix.
void InitReversedCosineTable(int Q, std::int32_t* index_table, double* cr);

}  // namespace tesmora

#endif  // TESMORA_FFT_TABLES_H_
