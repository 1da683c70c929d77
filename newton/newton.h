// Reciprocal and square root by Newton iteration with precision doubling.
// Every product goes through the transform at the step's working length k.
#ifndef TESMORA_NEWTON_NEWTON_H_
#define TESMORA_NEWTON_NEWTON_H_

#include <cstdint>

#include "bignum/bignum.h"
#include "fft/tables.h"
#include "fftmul/samples.h"

namespace tesmora {

// Returns -1 for x = 0 (y untouched); else y = 1/x at min(n, L + 2) words, returns 0.
int BigInverse(int n, int R, const BigNum x, BigNum y, BigNum t1, BigNum t2, int L, SampleBuffer S1,
               SampleBuffer S2, FftIndexTable index_table, FftTrigTable trig_table);

// Returns -1 for x < 0 (nothing written); s = 0 for x = 0; else s = sqrt(x) at
// min(n, L + 2) words and y = 1/sqrt(x) in its first L/2 + 1 words, word L/2 + 1
// cleared, later words left as they were.  t is scratch.
int BigSqrt(int n, int R, const BigNum x, BigNum s, BigNum y, BigNum t, int L, SampleBuffer S1,
            SampleBuffer S2, FftIndexTable index_table, FftTrigTable trig_table);

// The shortest power-of-two length k with R^k >= 2^52, or L if that is shorter.
int NewtonStartLength(int R, int L);

// d[0] + d[1]/R + ... + d[m-1]/R^(m-1), each step rounded to double.
double WordsAsDouble(int m, int R, const BigWord* digits);

// Writes m digit words of v (1 <= v < R expected).
void DoubleToWords(int m, int R, double v, BigWord* digits);

// Start value of 1/x in y: sign, exponent and m digit words.
void InverseStart(int m, int R, const BigNum x, BigNum y);

// Start values of sqrt(x) in s and 1/sqrt(x) in y.
void SqrtStart(int m, int R, const BigNum x, BigNum s, BigNum y);

// One Newton step y += y (1 - x y) at length k; returns the agreement g.
int InverseStep(int m, int R, const BigNum x, BigNum y, BigNum t1, BigNum t2, int k,
                SampleBuffer S1, SampleBuffer S2, FftIndexTable index_table,
                FftTrigTable trig_table);

// One coupled step on s and y at length k; returns g and updates *kept, the
// length at which S1 holds the split spectrum of y (0: none).
int SqrtStep(int m, int R, const BigNum x, BigNum s, BigNum y, BigNum t, int k, SampleBuffer S1,
             SampleBuffer S2, FftIndexTable index_table, FftTrigTable trig_table, int* kept);

}  // namespace tesmora

#endif  // TESMORA_NEWTON_NEWTON_H_
