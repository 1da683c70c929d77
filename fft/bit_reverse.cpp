// Bit-reversal permutation of the points of a transform, in place.
#include "fft/stages.h"

#include <cstdint>
#include <utility>

namespace {

// Fills v with the m reversed offsets of a transform of n doubles and returns m;
// *l receives the matching offset unit (l * m == n, l == 2m or l == 4m).
// Afterwards v[k] == r(k) * l, r(k) the log2(m)-bit reversal of k.
int BuildOffsets(int n, std::int32_t* v, int* l_out) {
  v[0] = 0;
  int l = n;
  int m = 1;
  while (4 * m < l) {
    l >>= 1;
    for (int j = 0; j < m; ++j) v[m + j] = v[j] + l;
    m <<= 1;
  }
  *l_out = l;
  return m;
}

// Exchanges the points (two doubles each) at double offsets p and q.
inline void SwapPoints(double* a, int p, int q) {
  std::swap(a[p], a[q]);
  std::swap(a[p + 1], a[q + 1]);
}

// Exchanges the points at p and q and conjugates both.
inline void SwapPointsConj(double* a, int p, int q) {
  const double pr = a[p], pi = a[p + 1];
  a[p] = a[q];
  a[p + 1] = -a[q + 1];
  a[q] = pr;
  a[q + 1] = -pi;
}

}  // namespace

// Requires n a power of two >= 2 and 2^floor((log2 n - 1) / 2) words at v.
// Each point is exchanged with its mirror exactly once; points on the diagonal stay.
void BitReverse(int n, std::int32_t* v, double* a) {
  int l;
  const int m = BuildOffsets(n, v, &l);
  if (4 * m > l) {
    // l == 2m: M == m*m points, index = low half j, high half r(k).
    for (int k = 1; k < m; ++k) {
      for (int j = 0; j < k; ++j) SwapPoints(a, 2 * j + v[k], 2 * k + v[j]);
    }
  } else {
    // l == 4m: one more index bit in the middle, an offset of g doubles.
    const int g = 2 * m;
    for (int k = 1; k < m; ++k) {
      for (int j = 0; j < k; ++j) {
        const int p = 2 * j + v[k];
        const int q = 2 * k + v[j];
        SwapPoints(a, p, q);
        SwapPoints(a, p + g, q + g);
      }
    }
  }
}

// As BitReverse; every point, the fixed ones included, is conjugated exactly once.
void BitReverseConj(int n, std::int32_t* v, double* a) {
  int l;
  const int m = BuildOffsets(n, v, &l);
  a[1] = -a[1];
  if (4 * m > l) {
    for (int k = 1; k < m; ++k) {
      for (int j = 0; j < k; ++j) SwapPointsConj(a, 2 * j + v[k], 2 * k + v[j]);
      const int d = 2 * k + v[k];
      a[d + 1] = -a[d + 1];
    }
  } else {
    const int g = 2 * m;
    a[g + 1] = -a[g + 1];
    for (int k = 1; k < m; ++k) {
      for (int j = 0; j < k; ++j) {
        const int p = 2 * j + v[k];
        const int q = 2 * k + v[j];
        SwapPointsConj(a, p, q);
        SwapPointsConj(a, p + g, q + g);
      }
      const int d = 2 * k + v[k];
      a[d + 1] = -a[d + 1];
      a[d + g + 1] = -a[d + g + 1];
    }
  }
}
