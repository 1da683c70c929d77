// Products and squares of BigNums through transforms of length L.
//
// BigMul and BigSquare multiply numbers of up to L + 2 words with transforms
// of length L: each operand is cut into its head (words 0 .. L/2) and its tail
// (from word i > L/2 on, i advanced past zero words); the head product and the
// cross terms head x tail reach every kept word, a tail x tail product starts
// at word 2i >= L + 2 and is not formed.  The Fft* operations multiply what one
// transform holds and reuse a split spectrum kept in a sample buffer.
#include "fftmul/multiply.h"

#include "fft/fft.h"
#include "cpu/parallel.h"
#include "fftmul/samples.h"
#include "fftmul/spectral.h"

namespace tesmora {

namespace {

inline const BigWord* Digits(const BigWord* x) { return x + 2; }

// Requires the tables prepared for L.  Loads x from word `start` into S and
// transforms it forward.
void LoadForward(int n, int R, int L, int start, const BigWord* x, double* S,
                 const std::int32_t* index_table, const double* trig_table) {
  WordsToSamples(n, R, L, start, x, S);
  ComplexFftForwardReversed(L, S + 1, index_table, trig_table, true);
}

// Prepares the tables for L; loads the heads of x into Sa and of y into Sb
// and transforms both forward, at once when two threads gain from it.
void LoadForwardHeads(int n, int R, int L, const BigWord* x, const BigWord* y, double* Sa,
                      double* Sb, std::int32_t* index_table, double* trig_table) {
  ComplexFftPrepareReversed(L, index_table, trig_table);
  FftPair(
      L, [&] { LoadForward(n, R, L, 0, x, Sa, index_table, trig_table); },
      [&] { LoadForward(n, R, L, 0, y, Sb, index_table, trig_table); });
}

}  // namespace

// Requires n <= L + 2, scratch distinct from out and x (it may be y).  out = x * y at n words;
// out may lie over S1 or S2 (their spectra are spent before it is written).
void BigMul(int n, int R, const BigWord* x, const BigWord* y, BigWord* out, BigWord* scratch,
            int L, double* S1, double* S2, double* S3, std::int32_t* index_table,
            double* trig_table) {
  const BigWord* dx = Digits(x);
  const BigWord* dy = Digits(y);
  // Start the tails at a word where one of them is non-zero, so that the
  // lead slot of the cross term carries its sign.
  int i = (L >> 1) + 1;
  while (i < n && dx[i] + dy[i] == 0) ++i;
  const int half_n = n / 2 + 1;
  const int L2 = half_n > n - i ? half_n : n - i;

  ComplexFftPrepareReversed(L, index_table, trig_table);
  FftPair(
      L, [&] { LoadForward(n, R, L, 0, x, S1, index_table, trig_table); },
      [&] { LoadForward(n, R, L, i, y, S3, index_table, trig_table); });
  SpectralMulOpenPairs(L, S1, S3, index_table, trig_table);  // S3: head(x) tail(y), open
  WordsToSamples(n, R, L, 0, y, S2);
  SpectralMulIntoKept(L, S2, S1, index_table, trig_table);  // S1: head(x) head(y)
  SamplesToWords(n, R, L, S1, scratch);
  WordsToSamples(n, R, L, i, x, S1);
  SpectralMulAccumulate(L, S2, S1, S3, index_table, trig_table);  // S3: both cross products
  SamplesToWords(L2, R, L, S3, out);
  BigWord* d = out + 2;
  for (int q = L2; q < n; ++q) d[q] = 0;
  BigAdd(n, R, out, scratch, out);
}

// Requires n <= L + 2, scratch distinct from out.  out = x^2 at n words.
void BigSquare(int n, int R, const BigWord* x, BigWord* out, BigWord* scratch, int L, double* S1,
               double* S2, std::int32_t* index_table, double* trig_table) {
  const BigWord* dx = Digits(x);
  int i = (L >> 1) + 1;
  while (i < n && dx[i] == 0) ++i;
  const int half_n = n / 2 + 1;
  const int L2 = half_n > n - i ? half_n : n - i;

  // The head x tail product and the square of the head share the head's
  // spectrum; their backward transforms and carries are independent.  Each
  // buffer goes back to the thread that transformed it forward, whose cache
  // still holds much of it.
  ComplexFftPrepareReversed(L, index_table, trig_table);
  FftPair(
      L, [&] { LoadForward(n, R, L, 0, x, S1, index_table, trig_table); },
      [&] { LoadForward(n, R, L, i, x, S2, index_table, trig_table); });
  SpectralMulSquarePairs(L, S1, S2, index_table, trig_table);  // S2: head x tail; S1: head^2
  FftPair(
      L, [&] { FftToWords(n, R, L, S1, out, index_table, trig_table); },
      [&] {
        FftToWords(L2, R, L, S2, scratch, index_table, trig_table);
        BigWord* d = scratch + 2;
        for (int q = L2; q < n; ++q) d[q] = 0;
        BigAdd(L2, R, scratch, scratch, scratch);
      });
  BigAdd(n, R, out, scratch, out);
}

// out = head(x) * head(y) at n words (heads: the first min(L/2 + 1, n) words).
// Sa is left holding the split spectrum of head(x).
void FftMul(int n, int R, const BigWord* x, const BigWord* y, BigWord* out, int L, double* Sa,
            double* Sb, std::int32_t* index_table, double* trig_table) {
  LoadForwardHeads(n, R, L, x, y, Sa, Sb, index_table, trig_table);
  SpectralMulPairs(L, Sa, Sb, index_table, trig_table);
  FftToWords(n, R, L, Sb, out, index_table, trig_table);
}

void FftMulSquareSpectrum(int n, int R, const BigWord* x, const BigWord* y, int L, double* Sa,
                          double* Sb, std::int32_t* index_table, double* trig_table) {
  LoadForwardHeads(n, R, L, x, y, Sa, Sb, index_table, trig_table);
  SpectralMulSquarePairs(L, Sa, Sb, index_table, trig_table);
}

void FftSamples(int L, double* S, const std::int32_t* index_table, const double* trig_table) {
  ComplexFftBackwardReversed(L, S + 1, index_table, trig_table);
}

void FftToWords(int n, int R, int L, double* S, BigWord* out, const std::int32_t* index_table,
                const double* trig_table) {
  FftSamples(L, S, index_table, trig_table);
  SamplesToWords(n, R, L, S, out);
}

// out = (number kept in Sk) * (y from word j on), j = start advanced past zero
// words, at n words.  Sk is unchanged.
void FftMulKept(int n, int R, const double* Sk, int start, const BigWord* y, BigWord* out, int L,
                double* S, std::int32_t* index_table, double* trig_table) {
  const BigWord* dy = Digits(y);
  int j = start;
  while (j < n && dy[j] == 0) ++j;
  WordsToSamples(n, R, L, j, y, S);
  SpectralMulKept(L, Sk, S, index_table, trig_table);
  SamplesToWords(n, R, L, S, out);
}

// out = head(x)^2 at n words; S keeps no spectrum.
void FftSquare(int n, int R, const BigWord* x, BigWord* out, int L, double* S,
               std::int32_t* index_table, double* trig_table) {
  WordsToSamples(n, R, L, 0, x, S);
  SpectralSquare(L, S, index_table, trig_table);
  SamplesToWords(n, R, L, S, out);
}

// out = (number kept in Sk)^2 at n words; the spectrum in Sk is consumed.
void FftSquareKept(int n, int R, double* Sk, BigWord* out, int L, std::int32_t* index_table,
                   double* trig_table) {
  SpectralSquareKept(L, Sk, index_table, trig_table);
  SamplesToWords(n, R, L, Sk, out);
}

}  // namespace tesmora
