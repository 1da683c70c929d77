// Bit-reversal permutation of the points of a transform, in place.
#include "fft/bit_reverse.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "fft/kernel_table.h"
#include "cpu/parallel.h"

namespace tesmora {

namespace {

// The number m of reversed offsets of a transform of n doubles (n >= 2);
// *l_out receives the matching offset unit (l * m == n, l == 2m or l == 4m).
int OffsetCount(int n, int* l_out) {
  int l = n;
  int m = 1;
  while (4 * m < l) {
    l >>= 1;
    m <<= 1;
  }
  *l_out = l;
  return m;
}

// Calls exchange(2j + v[k], 2k + v[j]) once for every 0 <= j < k < m: the
// point at 2j + v[k] has low index half j and high half r(k); its mirror at
// 2k + v[j] has them the other way round.  For matrices too small for tiles.
template <typename Exchange>
inline void ForEachMirrorPair(int m, const std::int32_t* v, Exchange exchange) {
  for (int k = 1; k < m; ++k) {
    for (int j = 0; j < k; ++j) exchange(2 * j + v[k], 2 * k + v[j]);
  }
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

// Transforms from this many doubles on share the bit reversal over the current pool.
constexpr int kParallelMin = 1 << 17;
// Transforms from this many doubles on exchange blocks of kLongBlock points.
constexpr int kLongBlockMin = 1 << 21;

// The smallest matrix that goes in tiles.
constexpr int kTileMin = 4;

// The block size of the tiled exchanges for m x m offsets.  Long transforms
// come from main memory, where runs of 32 points (512 bytes) a row pay better
// than 16; shorter ones stay in cache with 16.
int BlockSize(int n, int m) {
  constexpr int kBlock = 16;
  constexpr int kLongBlock = 32;
  return m < kBlock ? m : n >= kLongBlockMin ? kLongBlock : kBlock;
}

// Calls pair(k0, j0) for every pair of mirror blocks of block x block points
// (j0 <= k0).  A pair of blocks touches 2 * block rows, block points each: few
// enough pages and cache lines to stay in the caches and the address
// translation buffers, whatever the length.  One row of blocks per part, the
// longest rows first, shared over the current pool for long transforms.
template <typename Pair>
void ForEachBlockPair(int n, int m, int block, Pair pair) {
  const int rows = m / block;
  auto row = [&](int part) {
    const int k0 = (rows - 1 - part) * block;
    for (int j0 = 0; j0 <= k0; j0 += block) pair(k0, j0);
  };
  if (n >= kParallelMin) {
    ParallelFor(rows, row);
  } else {
    for (int part = 0; part < rows; ++part) row(part);
  }
}

// The matrix in square blocks, each exchanged with its mirror block in 4 x 4
// tiles by the kernels of the current level.  Requires m >= kTileMin.
void TiledBitReverse(int n, int m, const std::int32_t* v, int g, bool conj, double* a) {
  const FftKernels& k = CurrentFftKernels();
  const int block = BlockSize(n, m);
  ForEachBlockPair(n, m, block, [&](int k0, int j0) {
    k.bit_reverse_tiles(a, v, k0, k0 + block, j0, j0 + block, g, conj);
  });
}

}  // namespace

// Each point is exchanged with its mirror exactly once; points on the diagonal stay.
void BitReverseBuilt(int n, const std::int32_t* v, double* a) {
  int l;
  const int m = OffsetCount(n, &l);
  if (m >= kTileMin) return TiledBitReverse(n, m, v, 4 * m > l ? 0 : 2 * m, false, a);
  if (4 * m > l) {
    // l == 2m: M == m*m points.
    ForEachMirrorPair(m, v, [a](int p, int q) { SwapPoints(a, p, q); });
  } else {
    // l == 4m: one more index bit in the middle, an offset of g doubles, which
    // the reversal keeps.
    const int g = 2 * m;
    ForEachMirrorPair(m, v, [a, g](int p, int q) {
      SwapPoints(a, p, q);
      SwapPoints(a, p + g, q + g);
    });
  }
}

void BitReverseConjBuilt(int n, const std::int32_t* v, double* a) {
  int l;
  const int m = OffsetCount(n, &l);
  if (m >= kTileMin) return TiledBitReverse(n, m, v, 4 * m > l ? 0 : 2 * m, true, a);
  a[1] = -a[1];
  if (4 * m > l) {
    ForEachMirrorPair(m, v, [a](int p, int q) { SwapPointsConj(a, p, q); });
    for (int k = 1; k < m; ++k) {
      const int d = 2 * k + v[k];
      a[d + 1] = -a[d + 1];
    }
  } else {
    const int g = 2 * m;
    a[g + 1] = -a[g + 1];
    ForEachMirrorPair(m, v, [a, g](int p, int q) {
      SwapPointsConj(a, p, q);
      SwapPointsConj(a, p + g, q + g);
    });
    for (int k = 1; k < m; ++k) {
      const int d = 2 * k + v[k];
      a[d + 1] = -a[d + 1];
      a[d + g + 1] = -a[d + g + 1];
    }
  }
}

// The m offsets of OffsetCount(n): v[k] == r(k) * l, r(k) the log2(m)-bit
// reversal of k, each half of the table the other half plus the next unit.
void BitReverseIndex(int n, std::int32_t* v) {
  int l;
  const int m = OffsetCount(n, &l);
  v[0] = 0;
  for (int size = 1; size < m; size *= 2) {
    for (int j = 0; j < size; ++j) v[size + j] = v[j] + n / (2 * size);
  }
}

void BitReverse(int n, std::int32_t* v, double* a) {
  BitReverseIndex(n, v);
  BitReverseBuilt(n, v, a);
}

void BitReverseConj(int n, std::int32_t* v, double* a) {
  BitReverseIndex(n, v);
  BitReverseConjBuilt(n, v, a);
}

}  // namespace tesmora
