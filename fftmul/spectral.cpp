// The seven spectral products.  Each runs the same frame: forward transforms of
// the operands that arrive as samples (first operand first), the cosine check
// where the product may be the first at this length, the exponent slot,
// element 0 and the lead slot, the fused pass over the pairs and element
// L/4, and the backward transform of the result.
#include "fftmul/spectral.h"

#include "fft/fft.h"
#include "fftmul/pairs.h"
#include "fftmul/samples.h"

namespace tesmora {

namespace {

// The forward transforms may have rebuilt the twiddle part, which moves the
// cosine part and empties it; build it here for a length it does not serve.
inline void CheckCosineTable(int L, std::int32_t* index_table, double* trig_table) {
  if (L > 4 * index_table[1]) {
    InitReversedCosineTable(L / 4, index_table, trig_table + 2 * index_table[0]);
  }
}

// The forward transform of a load, whose samples above LoadedSamples(L)
// count as 0, into a raw spectrum in bit-reversed order.
inline void ForwardLoad(int L, double* S, std::int32_t* index_table, double* trig_table) {
  ComplexFftPrepareReversed(L, index_table, trig_table);
  ComplexFftForwardReversed(L, S + 1, index_table, trig_table, true);
}

// The backward transform of a product spectrum in bit-reversed order.
inline void Backward(int L, double* S, std::int32_t* index_table, double* trig_table) {
  ComplexFftPrepareReversed(L, index_table, trig_table);
  ComplexFftBackwardReversed(L, S + 1, index_table, trig_table);
}

// The cosine part in bit-reversed order, after the twiddle part and its natural copy.
inline const double* CosinePart(const std::int32_t* index_table, const double* trig_table) {
  return trig_table + 2 * index_table[0];
}

// Element 0 holds (sum of even positions, sum of odd positions) in raw and
// split spectra alike; both results use the old values.
inline void ElementZeroMul(const double* a, double* b) {
  const double e = a[0] * b[0] + a[1] * b[1];
  const double o = a[0] * b[1] + a[1] * b[0];
  b[0] = e;
  b[1] = o;
}
inline void ElementZeroSquare(double* a) {
  const double e = a[0] * a[0] + a[1] * a[1];
  const double o = (2.0 * a[0]) * a[1];
  a[0] = e;
  a[1] = o;
}

// What a product B = A * B does outside the pairs and element L/4: the
// exponent slot (exponents add), element 0 and the lead slot, which the
// passes over the pairs never touch.
inline void MulOutside(int L, const double* A, double* B) {
  B[0] = A[0] + B[0];
  ElementZeroMul(A + 1, B + 1);
  B[L + 1] = A[L + 1] * B[L + 1];
}
inline void SquareOutside(int L, double* A) {
  A[0] = A[0] + A[0];
  ElementZeroSquare(A + 1);
  A[L + 1] = A[L + 1] * A[L + 1];
}

}  // namespace

void SpectralMulPairs(int L, double* A, double* B, std::int32_t* index_table,
                      double* trig_table) {
  CheckCosineTable(L, index_table, trig_table);
  MulOutside(L, A, B);
  if (L > 2) {
    SplitMulMergeReversed(L, A + 1, B + 1, CosinePart(index_table, trig_table));
  }
}

// B = A * B as samples; A keeps its split spectrum.
void SpectralMul(int L, double* A, double* B, std::int32_t* index_table, double* trig_table) {
  ForwardLoad(L, A, index_table, trig_table);
  ForwardLoad(L, B, index_table, trig_table);
  SpectralMulPairs(L, A, B, index_table, trig_table);
  Backward(L, B, index_table, trig_table);
}

// B = K * B as samples; K is read only.
void SpectralMulKept(int L, const double* K, double* B, std::int32_t* index_table,
                     double* trig_table) {
  ForwardLoad(L, B, index_table, trig_table);
  MulOutside(L, K, B);
  if (L > 2) {
    KeptMulMergeReversed(L, K + 1, B + 1, CosinePart(index_table, trig_table));
  }
  Backward(L, B, index_table, trig_table);
}

// K = A * K as samples; A keeps its split spectrum.
void SpectralMulIntoKept(int L, double* A, double* K, std::int32_t* index_table,
                         double* trig_table) {
  ForwardLoad(L, A, index_table, trig_table);
  MulOutside(L, A, K);
  if (L > 2) {
    SplitMulMergeIntoKeptReversed(L, A + 1, K + 1, CosinePart(index_table, trig_table));
  }
  Backward(L, K, index_table, trig_table);
}

void SpectralMulOpenPairs(int L, double* A, double* B, std::int32_t* index_table,
                          double* trig_table) {
  CheckCosineTable(L, index_table, trig_table);
  MulOutside(L, A, B);
  if (L > 2) {
    SplitMulOpenReversed(L, A + 1, B + 1, CosinePart(index_table, trig_table));
  }
}

// B = A * B as an open product (no backward transform); A keeps its split spectrum.
void SpectralMulOpen(int L, double* A, double* B, std::int32_t* index_table, double* trig_table) {
  ForwardLoad(L, A, index_table, trig_table);
  ForwardLoad(L, B, index_table, trig_table);
  SpectralMulOpenPairs(L, A, B, index_table, trig_table);
}

// P = P + K * A as samples; K is read only, A is left as its raw spectrum.
void SpectralMulAccumulate(int L, const double* K, double* A, double* P,
                           std::int32_t* index_table, double* trig_table) {
  ForwardLoad(L, A, index_table, trig_table);
  // The exponent slot stays P's: both products share it.
  {
    const double* k = K + 1;
    const double* a = A + 1;
    double* p = P + 1;
    const double e = k[0] * a[0] + k[1] * a[1];
    const double o = k[0] * a[1] + k[1] * a[0];
    p[0] = p[0] + e;
    p[1] = p[1] + o;
  }
  if (L > 2) {
    KeptMulAddMergeReversed(L, K + 1, A + 1, P + 1, CosinePart(index_table, trig_table));
  }
  P[L + 1] = P[L + 1] + K[L + 1] * A[L + 1];
  Backward(L, P, index_table, trig_table);
}

// A = A^2 as samples.
void SpectralSquare(int L, double* A, std::int32_t* index_table, double* trig_table) {
  ForwardLoad(L, A, index_table, trig_table);
  CheckCosineTable(L, index_table, trig_table);
  SquareOutside(L, A);
  if (L > 2) {
    SplitSquareMergeReversed(L, A + 1, CosinePart(index_table, trig_table));
  }
  Backward(L, A, index_table, trig_table);
}

void SpectralMulSquarePairs(int L, double* A, double* B, std::int32_t* index_table,
                            double* trig_table) {
  CheckCosineTable(L, index_table, trig_table);
  MulOutside(L, A, B);
  SquareOutside(L, A);
  if (L > 2) {
    SplitMulMergeSquareReversed(L, A + 1, B + 1, CosinePart(index_table, trig_table));
  }
}

void SpectralSquareKeptPairs(int L, double* K, const std::int32_t* index_table,
                             const double* trig_table) {
  SquareOutside(L, K);
  if (L > 2) {
    KeptSquareMergeReversed(L, K + 1, CosinePart(index_table, trig_table));
  }
}

// K = K^2 as samples; the split spectrum is consumed.
void SpectralSquareKept(int L, double* K, std::int32_t* index_table, double* trig_table) {
  SpectralSquareKeptPairs(L, K, index_table, trig_table);
  Backward(L, K, index_table, trig_table);
}

}  // namespace tesmora
