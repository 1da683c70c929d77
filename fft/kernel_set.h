// The table of the transform kernels over one lane type, for the file that
// instantiates it for its instruction set.
#ifndef TESMORA_FFT_KERNEL_SET_H_
#define TESMORA_FFT_KERNEL_SET_H_

#include <cstdint>

#include "fft/bit_reverse_tiles.h"
#include "fft/kernel_table.h"
#include "fft/kernels.h"
#include "fft/natural_kernels.h"

namespace tesmora {

// The table of the kernels over lane V and bit-reversal tile Tile.
template <PointLane V, class Tile>
struct KernelSet {
  static void Stage(int l, double* a, const double* w, int r0, int r1, int c0, int c1) {
    if constexpr (V::kPoints > 1) {
      // At stride 2 a block has one column, too little to fill a wider lane, so whole blocks share
      // an instruction instead; c0 and c1 are not used on this path.
      if (l == 2) return FirstStageRange<V>(a, w, r0, r1);
    }
    StageRange<V>(l, a, w, r0, r1, c0, c1);
  }
  // conj becomes a template argument here, so it is tested once per call and not in the column
  // loop.
  static void Radix8(int l, double* a, const double* w, int c0, int c1, bool conj) {
    if (conj) {
      Radix8Final<V, true>(l, a, w, c0, c1);
    } else {
      Radix8Final<V, false>(l, a, w, c0, c1);
    }
  }
  // Takes no w: the radix-4 butterfly only adds, subtracts, swaps and negates.
  static void Radix4(int l, double* a, int c0, int c1, bool conj) {
    if (conj) {
      Radix4Final<V, true>(l, a, c0, c1);
    } else {
      Radix4Final<V, false>(l, a, c0, c1);
    }
  }
  static void Radix2(int l, double* a, int c0, int c1, bool conj) {
    if (conj) {
      Radix2Final<V, true>(l, a, c0, c1);
    } else {
      Radix2Final<V, false>(l, a, c0, c1);
    }
  }
  // Depends on Tile alone, not on V, and passes conj on as a run-time value.
  static void BitReverseTiles(double* a, const std::int32_t* v, int k0, int k1, int j0, int j1,
                              int g, bool conj) {
    BitReverseTileRange<Tile>(a, v, k0, k1, j0, j1, g, conj);
  }
  static void FirstStageConj(double* a, const double* w, int r0, int r1) {
    // The branch must be resolved at compile time, since a one-point lane need not provide the
    // LoadBlocks and StoreBlocks that FirstStageRange calls.
    if constexpr (V::kPoints > 1) {
      FirstStageRange<V, true>(a, w, r0, r1);
    } else {
      // Columns 0 .. 2 are the whole block at stride 2.
      StageRange<V, true>(2, a, w, r0, r1, 0, 2);
    }
  }
  static void Natural(int B, double* a, int rows, int c0, int c1, const double* w,
                      const double* wn, long ws, bool zero_tail) {
    NaturalStage<V>(B, a, rows, c0, c1, w, wn, ws, zero_tail);
  }
  static void NaturalLast(int B, double* a, int S, const double* w, const double* wn, long ws,
                          bool zero_tail) {
    NaturalLastStage<V>(B, a, S, w, wn, ws, zero_tail);
  }
  // The entries are matched to the fields of FftKernels by position. Radix4 and Radix2 have the
  // same signature, so swapping them would still compile and run the wrong final pass.
  static constexpr FftKernels kTable = {Stage,           Radix8,
                                        Radix4,          Radix2,
                                        BitReverseTiles,
                                        FirstStageConj,  Natural,
                                        NaturalLast};
};

}  // namespace tesmora

#endif  // TESMORA_FFT_KERNEL_SET_H_
