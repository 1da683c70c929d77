// The complex transform: lazy twiddle set-up, bit reversal, butterfly passes.
#include "fft/fft.h"

#include "fft/stages.h"

// Requires n a power of two >= 2 and tables sized for n (word 0 of the index
// table 0 before the first call).  In-place, unscaled, natural-order transform.
void ComplexFft(int n, int sign, double* a, std::int32_t* index_table, double* trig_table) {
  // The twiddle part only grows: a table built for a longer transform serves
  // every shorter one, its prefix being the shorter table.
  if (n > 4 * index_table[0]) InitTwiddleTable(n >> 2, index_table, trig_table);

  std::int32_t* work = index_table + 2;
  if (n > 4) {
    if (sign >= 0) {
      BitReverse(n, work, a);
      FftForwardStages(n, a, trig_table);
    } else {
      // Conjugate, transform with the positive exponent, conjugate again.
      BitReverseConj(n, work, a);
      FftBackwardStages(n, a, trig_table);
    }
  } else if (n == 4) {
    // Two points: x0 + x1, x0 - x1 for either sign.
    FftForwardStages(4, a, trig_table);
  }
}
