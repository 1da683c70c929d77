// The complex transform: lazy twiddle set-up, bit reversal, butterfly passes.
#include "fft/fft.h"

#include "fft/bit_reverse.h"
#include "fft/stages.h"

void ComplexFftPrepare(int n, std::int32_t* index_table, double* trig_table) {
  // The twiddle part only grows: a table built for a longer transform serves
  // every shorter one, its prefix being the shorter table.
  if (n > 4 * index_table[0]) InitTwiddleTable(n >> 2, index_table, trig_table);
  if (n > 4) BitReverseIndex(n, index_table + 2);
}

void ComplexFftPrepared(int n, int sign, double* a, const std::int32_t* index_table,
                        const double* trig_table) {
  const std::int32_t* offsets = index_table + 2;
  if (n > 4) {
    if (sign >= 0) {
      BitReverseBuilt(n, offsets, a);
      FftForwardStages(n, a, trig_table);
    } else {
      // Conjugate, transform with the positive exponent, conjugate again.
      BitReverseConjBuilt(n, offsets, a);
      FftBackwardStages(n, a, trig_table);
    }
  } else if (n == 4) {
    // Two points: x0 + x1, x0 - x1 for either sign.
    FftForwardStages(4, a, trig_table);
  }
}

// In-place, unscaled, natural-order transform.
void ComplexFft(int n, int sign, double* a, std::int32_t* index_table, double* trig_table) {
  ComplexFftPrepare(n, index_table, trig_table);
  ComplexFftPrepared(n, sign, a, index_table, trig_table);
}
