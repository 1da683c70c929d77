// The two parts of the trigonometric table of the transforms (layout in fft.h).
#ifndef TESMORA_FFT_TABLES_H_
#define TESMORA_FFT_TABLES_H_

#include <cstddef>
#include <cstdint>

namespace tesmora {

// The two tables of the transforms, as the operations take them (their layout
// is in fft.h): FftIndexTable, the caller's words of sizes and bit-reversal
// scratch; FftTrigTable, the caller's doubles of the twiddle and cosine parts.
// Array types, so that a parameter `FftIndexTable index_table` is a
// `std::int32_t*` and `FftTrigTable trig_table` a `double*`.
using FftIndexTable = std::int32_t[];
using FftTrigTable = double[];

// The sizes of the tables for transforms of up to n_max doubles (n_max a
// power of two >= 2), for the caller that obtains them.
// Words of an FftIndexTable: floor(sqrt(n_max / 2)) + 3.
std::size_t FftIndexTableItch(int n_max);
// Doubles of an FftTrigTable of the transforms in natural order: n_max / 2.
std::size_t FftTrigTableItch(int n_max);
// Doubles of an FftTrigTable of the transforms in bit-reversed order (the
// twiddle part, its natural copy, the cosine part): 3 (n_max / 4).
std::size_t FftReversedTrigTableItch(int n_max);

// Builds the twiddle part for T doubles into w (bit-reversed block order) and
// sets index_table[0] = T, index_table[1] = 1.  Writes nothing to w when T <= 2.
void InitTwiddleTable(int T, FftIndexTable index_table, double* w);

// Requires T a power of two >= 4 and w the twiddle part for T.  Writes its
// natural copy of T doubles to wn: the pairs of block rev(c) at 4c, rev
// reversing log2(T / 4) bits.
void InitNaturalTwiddles(int T, const double* w, double* wn);

// Builds the cosine part for Q doubles into cs and sets index_table[1] = Q:
// cs[0] = cos(pi/4), cs[k] = cos(k pi / (2Q)) / 2 for 0 < k < Q.
void InitCosineTable(int Q, FftIndexTable index_table, double* cs);

// As InitCosineTable, in bit-reversed order: cr[h] holds bit for bit the entry
// rev(h) of the cosine part for Q doubles, rev reversing the log2 Q low bits.
// A table for Q serves every shorter length as its prefix.
void InitReversedCosineTable(int Q, FftIndexTable index_table, double* cr);

}  // namespace tesmora

#endif  // TESMORA_FFT_TABLES_H_
