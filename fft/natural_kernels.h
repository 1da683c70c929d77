// The butterflies of the forward transform applied to points in natural
// order, written once over a lane type.
//
// The radix-8 stage of stride l (points) acts on the bit-reversed points in
// blocks of 8l.  Applied where the bit reversal took those points, the same
// butterflies act on points in natural order, and the spectrum comes out in
// bit-reversed order with no permutation pass: the same operations on the
// same values, so the same bits.  Seen in natural order, a stage with B
// blocks is made of l rows of 8B consecutive points; block r of the stage is
// column c = rev(r) of every row, input q of its butterfly sits at point
// c + kRev3[q] B of the row, and its twiddle pairs are those of block rev(c):
// the natural copy of the twiddle part holds them at wn + 4 ws c, ws being
// the table's count of blocks over B, and the twiddle part itself at block
// rev(c) < B (ColumnPairs).  Block 0 is column 0, block 1 is column
// B / 2 (B >= 2).
//
// Lanes hold adjacent columns of one row, each with the twiddles of its own
// block derived lane by lane, or one column of adjacent rows (Gather,
// Scatter), which share the block's twiddles.
#ifndef TESMORA_FFT_NATURAL_KERNELS_H_
#define TESMORA_FFT_NATURAL_KERNELS_H_

#include "fft/kernels.h"

namespace tesmora {

// Where input q of a radix-8 butterfly sits, in units of B points.
inline constexpr int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The butterfly of column c of a stage with B columns on in, into y: block
// 0, block 1, or the rotations tw of another block.
template <class V>
[[gnu::always_inline]] inline void ColumnButterfly(int B, int c, const double* w,
                                                   const Tw<V> tw[8], typename V::R in[8],
                                                   typename V::R y[8]) {
  const typename V::R kappa = V::Set1(w[2]);
  if (c == 0) {
    EightPoint<V>(in, kappa, y);
  } else if (2 * c == B) {
    EightPointBlock1<V>(in, MakeTw<V>(w[4], w[5]), MakeTw<V>(w[5], w[4]), kappa, y);
  } else {
    EightPoint<V>(in, kappa, y);
    for (int q = 1; q < 8; ++q) y[q] = Rotate<V>(y[q], tw[q]);
  }
}

// c with its lowest `bits` bits in reverse order (bits 1 .. 31, c < 2^bits).
inline unsigned ReverseLowBits(unsigned c, int bits) {
  c = ((c >> 1) & 0x55555555u) | ((c & 0x55555555u) << 1);
  c = ((c >> 2) & 0x33333333u) | ((c & 0x33333333u) << 2);
  c = ((c >> 4) & 0x0f0f0f0fu) | ((c & 0x0f0f0f0fu) << 4);
  c = __builtin_bswap32(c);
  return c >> (32 - bits);
}

// Where the twiddle pairs of column c (block rev(c)) of a stage with B >= 2
// columns sit: in the natural copy at wn + 4 ws c, or, with wn null, in the
// twiddle part itself at block rev(c).  The same values either way.
inline const double* ColumnPairs(int B, int c, const double* w, const double* wn, long ws) {
  if (wn != nullptr) return wn + 4 * ws * c;
  return w + 4L * ReverseLowBits(static_cast<unsigned>(c), __builtin_ctz(static_cast<unsigned>(B)));
}

// The seven rotations of the block of column c, broadcast (c not 0 or B / 2).
template <class V>
inline void ColumnTwiddles(int B, int c, const double* w, const double* wn, long ws,
                           Tw<V> tw[8]) {
  const double* t = ColumnPairs(B, c, w, wn, ws);
  DeriveTw<V>(V::Set1(t[0]), V::Set1(t[1]), V::Set1(t[2]), V::Set1(t[3]), tw);
}

// Radix-8 stage with B columns over column c of the rows row0 .. row1 - 1
// (row i: 8B points at a + 16 B i), V::kPoints rows at a time.
template <class V>
void NaturalRows(int B, double* a, int row0, int row1, int c, const double* w, const double* wn,
                 long ws) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  const long step = 16L * B;
  Tw<V> tw[8]{};
  if (c != 0 && 2 * c != B) ColumnTwiddles<V>(B, c, w, wn, ws, tw);
  int i = row0;
  for (; i + P <= row1; i += P) {
    double* base = a + step * i + 2 * c;
    R in[8], y[8];
    for (int q = 0; q < 8; ++q) in[q] = V::Gather(base + 2L * kRev3[q] * B, step);
    ColumnButterfly<V>(B, c, w, tw, in, y);
    for (int q = 0; q < 8; ++q) V::Scatter(base + 2L * kRev3[q] * B, step, y[q]);
  }
  if constexpr (P > 1) {
    if (i < row1) NaturalRows<typename V::Half>(B, a, i, row1, c, w, wn, ws);
  }
}

// Columns whose twiddles are derived together, then used in every row.
inline constexpr int kChunkColumns = 32;

// The rotations of the columns c .. c + V::kPoints - 1, one column a point.
// The one-point lane leaves them unset for blocks 0 and 1; wider lanes derive
// them for every point, blocks 0 and 1 included (their table entries are
// finite, and GroupButterfly does not use them).
template <class V>
inline void GroupTwiddles(int B, int c, const double* w, const double* wn, long ws,
                          Tw<V> tw[8]) {
  constexpr int P = V::kPoints;
  if constexpr (P == 1) {
    if (c != 0 && 2 * c != B) ColumnTwiddles<V>(B, c, w, wn, ws, tw);
  } else {
    typename V::R cs1, cs2;
    if (wn != nullptr && ws == 1) {
      V::LoadTwiddlePairs(wn + 4L * c, &cs1, &cs2);
    } else {
      const double* at[P];
      for (int i = 0; i < P; ++i) at[i] = ColumnPairs(B, c + i, w, wn, ws);
      V::LoadTwiddlePairsOf(at, &cs1, &cs2);
    }
    DeriveTw<V>(V::DupRe(cs1), V::DupIm(cs1), V::DupRe(cs2), V::DupIm(cs2), tw);
  }
}

// The inputs of the columns c .. c + V::kPoints - 1 of the row at row; with
// kZeroTail the points from 4B on count as 0 and are not read, but for the
// real part of point 4B (input 1 of column 0).
template <class V, bool kZeroTail>
inline void LoadGroup(int B, int c, const double* row, typename V::R in[8]) {
  for (int q = 0; q < 8; ++q) {
    in[q] = kZeroTail && kRev3[q] >= 4 ? V::Set1(0.0) : V::Load(row + 2L * (c + kRev3[q] * B));
  }
  if (kZeroTail && c == 0) {
    alignas(64) double lead[2 * V::kPoints] = {};
    lead[0] = row[8L * B];
    in[1] = V::Load(lead);
  }
}

// The butterflies of the columns c .. c + V::kPoints - 1 (blocks 0 and 1
// only at point 0 of a group): every point gets the operations of its own
// block, the wider lanes computing both kinds and keeping each point's.
template <class V>
[[gnu::always_inline]] inline void GroupButterfly(int B, int c, const double* w,
                                                  const Tw<V> tw[8], typename V::R in[8],
                                                  typename V::R y[8]) {
  if constexpr (V::kPoints == 1) {
    ColumnButterfly<V>(B, c, w, tw, in, y);
  } else {
    using R = typename V::R;
    const R kappa = V::Set1(w[2]);
    EightPoint<V>(in, kappa, y);
    if (c == 0) {
      for (int q = 1; q < 8; ++q) y[q] = V::BlendFirst(y[q], Rotate<V>(y[q], tw[q]));
    } else if (2 * c == B) {
      R y1[8];
      EightPointBlock1<V>(in, MakeTw<V>(w[4], w[5]), MakeTw<V>(w[5], w[4]), kappa, y1);
      for (int q = 1; q < 8; ++q) y[q] = V::BlendFirst(y1[q], Rotate<V>(y[q], tw[q]));
    } else {
      for (int q = 1; q < 8; ++q) y[q] = Rotate<V>(y[q], tw[q]);
    }
  }
}

// Radix-8 stage with B columns over columns c0 .. c1 - 1 (multiples of
// V::kPoints) of the rows 0 .. rows - 1 at a (row i at 16 B i doubles), in
// chunks of columns whose twiddles are derived once for all rows.  With
// kZeroTail (one row) the points from 4B on count as 0 and are not read, but
// for the real part of point 4B.
template <class V, bool kZeroTail>
void NaturalColumns(int B, double* a, int rows, int c0, int c1, const double* w, const double* wn,
                    long ws) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  if constexpr (P > 1) {
    if (B < 2 * P) {
      return NaturalColumns<typename V::Half, kZeroTail>(B, a, rows, c0, c1, w, wn, ws);
    }
  }
  const long step = 16L * B;
  if (rows == 1) {
    // One row: the twiddles of each group stay in registers.
    for (int c = c0; c < c1; c += P) {
      R in[8], y[8];
      LoadGroup<V, kZeroTail>(B, c, a, in);
      Tw<V> tw[8]{};
      GroupTwiddles<V>(B, c, w, wn, ws, tw);
      GroupButterfly<V>(B, c, w, tw, in, y);
      for (int q = 0; q < 8; ++q) V::Store(a + 2L * (c + kRev3[q] * B), y[q]);
    }
    return;
  }
  for (int chunk = c0; chunk < c1; chunk += kChunkColumns) {
    const int end = chunk + kChunkColumns < c1 ? chunk + kChunkColumns : c1;
    // Not cleared first: GroupTwiddles sets every rotation GroupButterfly reads.
    Tw<V> tw[kChunkColumns / P][8];
    for (int c = chunk; c < end; c += P) GroupTwiddles<V>(B, c, w, wn, ws, tw[(c - chunk) / P]);
    for (int i = 0; i < rows; ++i) {
      double* row = a + step * i;
      for (int c = chunk; c < end; c += P) {
        R in[8], y[8];
        LoadGroup<V, kZeroTail>(B, c, row, in);
        GroupButterfly<V>(B, c, w, tw[(c - chunk) / P], in, y);
        for (int q = 0; q < 8; ++q) V::Store(row + 2L * (c + kRev3[q] * B), y[q]);
      }
    }
  }
}

// The final radix-4 (R == 4) or radix-2 (R == 2) butterflies of the forward
// transform over the groups g0 .. g1 - 1 of R consecutive points at a, input q
// at point rev(q) of its group; V::kPoints groups at a time.
template <class V>
void NaturalFinal(int R, double* a, int g0, int g1) {
  using Reg = typename V::R;
  constexpr int P = V::kPoints;
  const long step = 2L * R;
  int g = g0;
  for (; g + P <= g1; g += P) {
    double* x = a + step * g;
    if (R == 4) {
      Reg y[4];
      FourPoint<V>(V::Gather(x, step), V::Gather(x + 4, step), V::Gather(x + 2, step),
                   V::Gather(x + 6, step), y);
      V::Scatter(x, step, y[0]);
      V::Scatter(x + 4, step, y[1]);
      V::Scatter(x + 2, step, y[2]);
      V::Scatter(x + 6, step, y[3]);
    } else {
      const Reg x0 = V::Gather(x, step), x1 = V::Gather(x + 2, step);
      V::Scatter(x, step, V::Add(x0, x1));
      V::Scatter(x + 2, step, V::Sub(x0, x1));
    }
  }
  if constexpr (P > 1) {
    if (g < g1) NaturalFinal<typename V::Half>(R, a, g, g1);
  }
}

// Radix-8 stage with B (2, 4 or 8) columns over the columns c and c + 1 (c
// even) of the rows row0 .. row1 - 1, V::kPoints rows at a time: one load
// of the two adjacent points from each row (LoadPairs) gives both columns.
// With kFinal2 (B 2, c 0) the final radix-2 butterflies follow in registers:
// their groups are the two points that columns 0 and 1 leave side by side.
template <class V, bool kFinal2 = false>
void NaturalRowPairs(int B, double* a, int row0, int row1, int c, const double* w,
                     const double* wn, long ws) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  const long step = 16L * B;
  Tw<V> tw0[8]{}, tw1[8]{};
  if (c != 0 && 2 * c != B) ColumnTwiddles<V>(B, c, w, wn, ws, tw0);
  if (2 * (c + 1) != B) ColumnTwiddles<V>(B, c + 1, w, wn, ws, tw1);
  int i = row0;
  for (; i + P <= row1; i += P) {
    double* base = a + step * i + 2 * c;
    R in0[8], in1[8], y[8];
    for (int q = 0; q < 8; ++q) V::LoadPairs(base + 2L * kRev3[q] * B, step, &in0[q], &in1[q]);
    ColumnButterfly<V>(B, c, w, tw0, in0, y);
    ColumnButterfly<V>(B, c + 1, w, tw1, in1, in0);
    for (int q = 0; q < 8; ++q) {
      if constexpr (kFinal2) {
        V::StorePairs(base + 2L * kRev3[q] * B, step, V::Add(y[q], in0[q]), V::Sub(y[q], in0[q]));
      } else {
        V::StorePairs(base + 2L * kRev3[q] * B, step, y[q], in0[q]);
      }
    }
  }
  if constexpr (P > 1) {
    if (i < row1) {
      NaturalRows<typename V::Half>(B, a, i, row1, c, w, wn, ws);
      NaturalRows<typename V::Half>(B, a, i, row1, c + 1, w, wn, ws);
      if constexpr (kFinal2) NaturalFinal<typename V::Half>(2, a + step * i, 0, 8 * (row1 - i));
    }
  }
}

// Radix-8 stage with four columns over the rows row0 .. row1 - 1, V::kPoints
// rows at a time, with the final radix-4 butterflies in registers: their
// groups are the four points that columns 0 .. 3 leave side by side, input
// q at column rev(q).
template <class V>
void NaturalRowQuadsFinal4(double* a, int row0, int row1, const double* w, const double* wn,
                           long ws) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  constexpr int B = 4;
  const long step = 16L * B;
  Tw<V> none[8]{}, tw1[8]{}, tw3[8]{};
  ColumnTwiddles<V>(B, 1, w, wn, ws, tw1);
  ColumnTwiddles<V>(B, 3, w, wn, ws, tw3);
  int i = row0;
  for (; i + P <= row1; i += P) {
    double* base = a + step * i;
    R in0[8], in1[8], in2[8], in3[8], y0[8], y1[8], y2[8], y3[8];
    for (int q = 0; q < 8; ++q) {
      V::LoadPairs(base + 2L * kRev3[q] * B, step, &in0[q], &in1[q]);
      V::LoadPairs(base + 2L * kRev3[q] * B + 4, step, &in2[q], &in3[q]);
    }
    ColumnButterfly<V>(B, 0, w, none, in0, y0);
    ColumnButterfly<V>(B, 1, w, tw1, in1, y1);
    ColumnButterfly<V>(B, 2, w, none, in2, y2);
    ColumnButterfly<V>(B, 3, w, tw3, in3, y3);
    for (int q = 0; q < 8; ++q) {
      R z[4];  // points 0, 2, 1, 3 of the group
      FourPoint<V>(y0[q], y2[q], y1[q], y3[q], z);
      V::StorePairs(base + 2L * kRev3[q] * B, step, z[0], z[2]);
      V::StorePairs(base + 2L * kRev3[q] * B + 4, step, z[1], z[3]);
    }
  }
  if constexpr (P > 1) {
    if (i < row1) {
      for (int c = 0; c < B; ++c) NaturalRows<typename V::Half>(B, a, i, row1, c, w, wn, ws);
      NaturalFinal<typename V::Half>(4, a + step * i, 0, 8 * (row1 - i));
    }
  }
}

// Radix-8 stage with one column (block 0) over the rows row0 .. row1 - 1 of
// eight points, V::kPoints rows at a time through the block transposes.
template <class V>
void NaturalSingleColumn(double* a, int row0, int row1, const double* w) {
  using R = typename V::R;
  constexpr int P = V::kPoints;
  const R kappa = V::Set1(w[2]);
  int i = row0;
  if constexpr (P > 1) {
    for (; i + P <= row1; i += P) {
      R x[8], in[8], y[8];
      V::LoadBlocks(a + 16L * i, x);
      for (int q = 0; q < 8; ++q) in[q] = x[kRev3[q]];
      EightPoint<V>(in, kappa, y);
      for (int q = 0; q < 8; ++q) x[kRev3[q]] = y[q];
      V::StoreBlocks(a + 16L * i, x);
    }
  }
  if (i < row1) NaturalRows<V>(1, a, i, row1, 0, w, w, 0);
}

// Radix-8 stage with B columns over columns c0 .. c1 - 1 (multiples of 8,
// or 0 and B) of the rows 0 .. rows - 1 at a (row i at 16 B i doubles).
template <class V>
void NaturalStage(int B, double* a, int rows, int c0, int c1, const double* w, const double* wn,
                  long ws, bool zero_tail) {
  constexpr int P = V::kPoints;
  if (!zero_tail && rows >= P && B <= 8) {
    // Few columns: columns of P rows at a time.
    if (B == 1) {
      NaturalSingleColumn<V>(a, 0, rows, w);
    } else {
      for (int c = c0; c < c1; c += 2) NaturalRowPairs<V>(B, a, 0, rows, c, w, wn, ws);
    }
    return;
  }
  if (zero_tail) {
    NaturalColumns<V, true>(B, a, rows, c0, c1, w, wn, ws);
  } else {
    NaturalColumns<V, false>(B, a, rows, c0, c1, w, wn, ws);
  }
}

// The last radix-8 stage (B = 1, 2 or 4 columns) over the S points at a,
// with the final radix-B butterflies (B 2 or 4); when S is below 8B there is
// no radix-8 stage, only the final butterflies.  The final butterflies join
// the stage's pass where the lane takes whole rows.
template <class V>
void NaturalLastStage(int B, double* a, int S, const double* w, const double* wn, long ws,
                      bool zero_tail) {
  const int rows = S / (8 * B);
  if (B == 2 && !zero_tail && rows >= V::kPoints) {
    NaturalRowPairs<V, true>(2, a, 0, rows, 0, w, wn, ws);
    return;
  }
  if (B == 4 && !zero_tail && rows >= V::kPoints) {
    NaturalRowQuadsFinal4<V>(a, 0, rows, w, wn, ws);
    return;
  }
  if (rows > 0) NaturalStage<V>(B, a, rows, 0, B, w, wn, ws, zero_tail);
  if (B > 1) NaturalFinal<V>(B, a, 0, S / B);
}

}  // namespace tesmora

#endif  // TESMORA_FFT_NATURAL_KERNELS_H_
