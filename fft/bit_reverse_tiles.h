// The tiled exchanges of the bit reversal, written once over a tile type.
#ifndef TESMORA_FFT_BIT_REVERSE_TILES_H_
#define TESMORA_FFT_BIT_REVERSE_TILES_H_

#include <cstdint>

namespace tesmora {

// The exchanges of the bit reversal over rows k0 .. k1 - 1 and columns
// j0 .. j1 - 1 in 4 x 4 tiles of points (see FftKernels::bit_reverse_tiles):
// each tile below the diagonal and its mirror are loaded, then each is stored
// transposed where the other was; diagonal tiles are transposed in place.
// Tile provides type T and Load(a, v, row0, col0) and StoreTransposed(a, v,
// row0, col0, tile, conj) for the tile whose rows start at doubles
// v[row0 ..] + 2 col0.
template <class Tile>
void BitReverseTileRange(double* a, const std::int32_t* v, int k0, int k1, int j0, int j1, int g,
                         bool conj) {
  for (int half = 0; half < 2; ++half) {
    double* base = a + half * g;
    for (int kt = k0; kt < k1; kt += 4) {
      const int j_end = j1 < kt ? j1 : kt;
      for (int jt = j0; jt < j_end; jt += 4) {
        const typename Tile::T x = Tile::Load(base, v, kt, jt);
        const typename Tile::T y = Tile::Load(base, v, jt, kt);
        Tile::StoreTransposed(base, v, kt, jt, y, conj);
        Tile::StoreTransposed(base, v, jt, kt, x, conj);
      }
      if (j0 <= kt && kt < j1) {
        Tile::StoreTransposed(base, v, kt, kt, Tile::Load(base, v, kt, kt), conj);
      }
    }
    if (g == 0) break;
  }
}

}  // namespace tesmora

#endif  // TESMORA_FFT_BIT_REVERSE_TILES_H_
