// The twiddle and cosine parts of the trigonometric table.
#include "fft/tables.h"

#include <cmath>
#include <cstdint>

#include "fft/bit_reverse.h"

namespace tesmora {

namespace {

// The next of the counts 0 .. count - 1 (count a power of two) with their
// bits reversed: 1 added at the top bit, the carry running downward.
inline int NextReversed(int r, int count) {
  int bit = count / 2;
  while (bit > 0 && (r & bit)) {
    r ^= bit;
    bit /= 2;
  }
  return r | bit;
}

// Entry k of the cosine part for Q > 1 doubles (h = Q / 2, delta = pi / (4h),
// kappa = cos(h delta)): kappa, cos(k delta) / 2 below h, sin((Q - k) delta)
// / 2 above (the same value, from the smaller angle).
inline double CosineEntry(int Q, int k, double delta, double kappa) {
  const int h = Q / 2;
  if (k == 0) return kappa;
  if (k == h) return 0.5 * kappa;
  if (k < h) return 0.5 * std::cos(k * delta);
  return 0.5 * std::sin((Q - k) * delta);
}

}  // namespace

std::size_t FftIndexTableItch(int n_max) {
  // Formed in floating point: n_max halved, its square root truncated.
  return static_cast<std::size_t>(static_cast<int>(std::sqrt(n_max * 0.5)) + 3);
}

std::size_t FftTrigTableItch(int n_max) { return static_cast<std::size_t>(n_max / 2); }

std::size_t FftReversedTrigTableItch(int n_max) { return 3 * static_cast<std::size_t>(n_max / 4); }

// Requires T a power of two (or 0) and T doubles at w.  Builds the twiddle part:
// block r holds exp(i rho(r) pi/T) and exp(2i rho(r) pi/T), block 0 holds 1 and
// (cos pi/4, cos pi/4); rho reverses the log2(T/4) low bits of r.
void InitTwiddleTable(int T, std::int32_t* index_table, double* w) {
  index_table[0] = T;
  index_table[1] = 1;  // the cosine part sits right after the twiddle part: now empty
  if (T <= 2) return;

  const int h = T / 2;
  // pi/4 from the arctangent; h is a power of two, so every angle below is the
  // same double for every table size that contains it.
  const double delta = std::atan(1.0) / h;

  w[0] = 1.0;
  w[1] = 0.0;
  w[h] = std::cos(h * delta);
  w[h + 1] = w[h];  // sin(pi/4) == cos(pi/4); not computed separately
  // Complex entry e holds exp(i e pi/T); the angles above pi/4 by symmetry.
  for (int j = 2; j < h; j += 2) {
    const double x = std::cos(j * delta);
    const double y = std::sin(j * delta);
    w[j] = x;
    w[j + 1] = y;
    w[T - j] = y;
    w[T - j + 1] = x;
  }
  // Entry T/4 + k/2 receives entry k, the double angle of entry k/2.  Descending
  // order: entry k lies below the entries written so far.
  for (int k = h - 2; k >= 2; k -= 2) {
    w[h + k] = w[2 * k];
    w[h + k + 1] = w[2 * k + 1];
  }
  // Interleave single and double angles per block, in bit-reversed block order.
  BitReverse(T, index_table + 2, w);
}

// Requires T a power of two >= 4 and w the twiddle part for T.
void InitNaturalTwiddles(int T, const double* w, double* wn) {
  const int blocks = T / 4;
  for (int c = 0, r = 0; c < blocks; ++c, r = NextReversed(r, blocks)) {
    for (int d = 0; d < 4; ++d) wn[4 * c + d] = w[4 * r + d];
  }
}

// Requires Q a power of two (or 1) and Q doubles at cs.  Builds the cosine part:
// cs[0] = cos(pi/4), cs[k] = cos(k pi/(2Q)) / 2 for 0 < k < Q.
void InitCosineTable(int Q, std::int32_t* index_table, double* cs) {
  index_table[1] = Q;
  if (Q <= 1) return;

  const int h = Q / 2;
  const double delta = std::atan(1.0) / h;
  const double kappa = std::cos(h * delta);
  for (int k = 0; k < Q; ++k) cs[k] = CosineEntry(Q, k, delta, kappa);
}

// Requires Q a power of two (or 1) and Q doubles at cr.  Builds the cosine part
// in bit-reversed order: cr[h] = cs[rev(h)] for the cs of InitCosineTable, each
// entry computed as InitCosineTable computes the entry it stands for.
void InitReversedCosineTable(int Q, std::int32_t* index_table, double* cr) {
  index_table[1] = Q;
  if (Q <= 1) return;

  const int h = Q / 2;
  const double delta = std::atan(1.0) / h;
  const double kappa = std::cos(h * delta);
  for (int r = 0, k = 0; r < Q; ++r, k = NextReversed(k, Q)) {
    cr[r] = CosineEntry(Q, k, delta, kappa);
  }
}

}  // namespace tesmora
