// The complex transform: lazy twiddle set-up, bit reversal, butterfly passes.
#include "fft/fft.h"

#include <cstdlib>
#include <cstring>

#include "fft/bit_reverse.h"
#include "fft/kernel_table.h"
#include "fft/natural_order.h"
#include "cpu/parallel.h"
#include "fft/stage_order.h"
#include "fft/stages.h"

namespace tesmora {

namespace {

// Whether the tables hold what ComplexFftPrepare(n, ..) builds: a twiddle
// part of at least n / 4 doubles and the bit-reversal offsets of n, whose
// second offset is n / 2 (the offsets of one length are not those of another).
bool PreparedFor(int n, const std::int32_t* index_table) {
  if (n <= 4) return true;
  if (n > 4 * index_table[0]) return false;
  int l = n, m = 1;
  while (4 * m < l) {
    l >>= 1;
    m <<= 1;
  }
  return m < 2 || index_table[3] == n / 2;
}

// Transforms in bit-reversed order from this many doubles on run their own
// stages; shorter ones are the natural transform and a bit reversal.
constexpr int kReversedMin = 128;

// Whether the tables hold what ComplexFftPrepareReversed(n, ..) builds: the
// twiddle part for n and, after it, its natural copy, whose block 1 is block
// rev(1) of the twiddle part (a copy left from another table size is not).
bool PreparedReversedFor(int n, const std::int32_t* index_table, const double* trig_table) {
  if (!PreparedFor(n, index_table)) return false;
  if (n < kReversedMin) return true;
  const int T = index_table[0];
  return std::memcmp(trig_table + T + 4, trig_table + 4 * (T / 8), 4 * sizeof(double)) == 0;
}

}  // namespace

void ComplexFftPrepareReversed(int n, std::int32_t* index_table, double* trig_table) {
  if (n > 4 * index_table[0]) {
    InitTwiddleTable(n >> 2, index_table, trig_table);
    if (index_table[0] >= 4) {
      InitNaturalTwiddles(index_table[0], trig_table, trig_table + index_table[0]);
    }
  }
  if (n > 4) BitReverseIndex(n, index_table + 2);
}

void ComplexFftForwardReversed(int n, double* a, const std::int32_t* index_table,
                               const double* trig_table, bool zero_tail) {
  if (!PreparedReversedFor(n, index_table, trig_table)) std::abort();
  if (n < kReversedMin) {
    if (zero_tail) {
      for (int i = n / 2 + 1; i < n; ++i) a[i] = 0.0;
    }
    ComplexFftPrepared(n, 1, a, index_table, trig_table);
    if (n > 4) BitReverseBuilt(n, index_table + 2, a);
    return;
  }
  const int T = index_table[0];
  RunForwardNatural(CurrentFftKernels(), n, a, trig_table, trig_table + T,
                    T / 4, zero_tail);
}

void ComplexFftBackwardReversed(int n, double* a, const std::int32_t* index_table,
                                const double* trig_table) {
  if (!PreparedReversedFor(n, index_table, trig_table)) std::abort();
  if (n < kReversedMin) {
    if (n > 4) BitReverseBuilt(n, index_table + 2, a);
    ComplexFftPrepared(n, -1, a, index_table, trig_table);
    return;
  }
  RunBackwardStages(CurrentFftKernels(), n, a, trig_table, 2, true);
}

void ComplexFftPrepare(int n, std::int32_t* index_table, double* trig_table) {
  // The twiddle part only grows: a table built for a longer transform serves
  // every shorter one, its prefix being the shorter table.
  if (n > 4 * index_table[0]) InitTwiddleTable(n >> 2, index_table, trig_table);
  if (n > 4) BitReverseIndex(n, index_table + 2);
}

void ComplexFftPrepared(int n, int sign, double* a, const std::int32_t* index_table,
                        const double* trig_table) {
  // A transform of another length since the prepare would leave offsets and
  // twiddles that silently give wrong points: stop instead.
  if (!PreparedFor(n, index_table)) std::abort();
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

}  // namespace tesmora
