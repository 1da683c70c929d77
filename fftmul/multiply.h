// Products and squares of BigNums through the transform.  Every product
// takes n and R first, writes a normalised BigNum and allocates nothing; out
// may be x or y unless a contract says otherwise.  Sample buffers hold
// SampleBufferItch(L) doubles, the tables FftIndexTableItch(L) words and
// FftReversedTrigTableItch(L) doubles.
#ifndef TESMORA_FFTMUL_MULTIPLY_H_
#define TESMORA_FFTMUL_MULTIPLY_H_

#include <cstdint>

#include "bignum/bignum.h"
#include "cpu/parallel.h"
#include "fft/tables.h"
#include "fftmul/samples.h"

namespace tesmora {

// Requires n <= L + 2, scratch distinct from out and x (it may be y).  out = x * y at n words;
// out may lie over S1 or S2 (their spectra are spent before it is written).
void BigMul(int n, int R, const BigNum x, const BigNum y, BigNum out, BigNum scratch, int L,
            SampleBuffer S1, SampleBuffer S2, SampleBuffer S3, FftIndexTable index_table,
            FftTrigTable trig_table);

// Requires n <= L + 2, scratch distinct from out.  out = x^2 at n words.
void BigSquare(int n, int R, const BigNum x, BigNum out, BigNum scratch, int L, SampleBuffer S1,
               SampleBuffer S2, FftIndexTable index_table, FftTrigTable trig_table);

// out = head(x) * head(y) at n words (heads: the first min(L/2 + 1, n) words).
// Sa is left holding the split spectrum of head(x).
void FftMul(int n, int R, const BigNum x, const BigNum y, BigNum out, int L, SampleBuffer Sa,
            SampleBuffer Sb, FftIndexTable index_table, FftTrigTable trig_table);

// out = (number kept in Sk) * (y from word j on), j = start advanced past zero
// words, at n words.  Sk is unchanged.
void FftMulKept(int n, int R, const SampleBuffer Sk, int start, const BigNum y, BigNum out, int L,
                SampleBuffer S, FftIndexTable index_table, FftTrigTable trig_table);

// out = head(x)^2 at n words; S keeps no spectrum.
void FftSquare(int n, int R, const BigNum x, BigNum out, int L, SampleBuffer S,
               FftIndexTable index_table, FftTrigTable trig_table);

// out = (number kept in Sk)^2 at n words; the spectrum in Sk is consumed.
void FftSquareKept(int n, int R, SampleBuffer Sk, BigNum out, int L, FftIndexTable index_table,
                   FftTrigTable trig_table);

// FftMul together with the square of its first factor, in pieces for a
// caller that runs the two backward transforms at once:
// FftMulSquareSpectrum, then FftToWords on Sb and FftSamples, SamplesToWords
// on Sa.  The later pieces read the tables prepared by the first; a
// transform of another length in between stops the process
// (ComplexFftBackwardReversed) rather than give wrong words.

// The spectra of head(x) * head(y) in Sb and of head(x)^2 in Sa, from one
// pass over the pairs: the square is made from the split spectrum of head(x)
// that FftMul would leave in Sa.  Prepares the tables for L.
void FftMulSquareSpectrum(int n, int R, const BigNum x, const BigNum y, int L, SampleBuffer Sa,
                          SampleBuffer Sb, FftIndexTable index_table, FftTrigTable trig_table);

// Requires S a product's spectrum at length L (the product's from
// FftMulSquareSpectrum), the tables prepared for L.  out = the product at n
// words; reads the tables only.
void FftToWords(int n, int R, int L, SampleBuffer S, BigNum out, const FftIndexTable index_table,
                const FftTrigTable trig_table);

// Requires S a product's spectrum at length L (the square's from
// FftMulSquareSpectrum), the tables prepared for L.  Turns it into samples,
// for SamplesToWords; reads the tables only.
void FftSamples(int L, SampleBuffer S, const FftIndexTable index_table,
                const FftTrigTable trig_table);

// Calls f() and g(): at once, on two threads of the current pool, when
// transforms of length L are long enough to gain from it; else one after
// the other.  f and g must touch disjoint data.  f runs on the calling
// thread and g on a worker (unless the worker comes late and the caller
// takes g as well), so that pairs in a row can give each buffer back to the
// thread whose cache holds it.
template <class F, class G>
void FftPair(int L, F&& f, G&& g) {
  // Shorter transforms take less time than the hand-over between threads.
  constexpr int kPairMin = 1 << 12;
  if (L >= kPairMin) {
    ParallelPair(f, g);
  } else {
    f();
    g();
  }
}

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_MULTIPLY_H_
