// The bit reversal and the radix-8 stage of stride 2 in one pass, written
// once over a lane type.
//
// The stage of stride 2 acts on runs of eight points of the reversed order:
// a run of output row k is the column of eight input rows at one column, so a
// register of P points loaded from an input row holds point q of the runs of
// P consecutive output rows.  Each pair of mirror blocks of the bit reversal
// is copied into buffers that stay in the first level of cache (the exchange
// is in place), then every run goes through the stage straight from there
// and is stored in its reversed place: one pass over memory instead of two,
// with no transposes but the one that turns the stage's registers into rows.
#ifndef TESMORA_FFT_BIT_REVERSE_FIRST_STAGE_H_
#define TESMORA_FFT_BIT_REVERSE_FIRST_STAGE_H_

#include <cstdint>

#include "fft/kernel_table.h"
#include "fft/kernels.h"

namespace tesmora {

// One run of eight points through the stage of stride 2 as block r, the run
// read from src at a stride of s doubles (conjugated when conj) and stored
// as eight consecutive points at out.
template <class V>
void FirstStageRun(const double* src, long s, bool conj, double* out, long r, const double* w) {
  alignas(64) double run[16];
  for (int q = 0; q < 8; ++q) {
    run[2 * q] = src[q * s];
    run[2 * q + 1] = conj ? -src[q * s + 1] : src[q * s + 1];
  }
  StageBlock<V>(2, run, w, static_cast<int>(r), 0, 2);
  for (int d = 0; d < 16; ++d) out[d] = run[d];
}

// Requires b a multiple of 8 and of V::kPoints.  src holds b rows of b
// points (row c at 2 b c doubles): point t of row c goes to column col0 + c
// of output row row0 + t of the matrix at base (rows at v[..] doubles, point
// offset `first` of base in the transform).  Stores the b output rows,
// columns col0 .. col0 + b - 1, put through the stage of stride 2.
template <class V>
void FirstStageRows(double* base, const std::int32_t* v, int row0, int col0, int b, long first,
                    const double* src, bool conj, const double* w) {
  constexpr int P = V::kPoints;
  const long s = 2L * b;
  if constexpr (P == 1) {
    for (int t = 0; t < b; ++t) {
      double* out = base + v[row0 + t] + 2 * col0;
      const long r0 = (first + v[row0 + t] / 2 + col0) / 8;
      for (int u = 0; u < b / 8; ++u) {
        FirstStageRun<V>(src + s * 8 * u + 2 * t, s, conj, out + 16 * u, r0 + u, w);
      }
    }
  } else {
    using R = typename V::R;
    const R kappa = V::Set1(w[2]);
    for (int t = 0; t < b; t += P) {
      double* out[P];
      long r0[P];
      for (int i = 0; i < P; ++i) {
        out[i] = base + v[row0 + t + i] + 2 * col0;
        r0[i] = (first + v[row0 + t + i] / 2 + col0) / 8;
      }
      for (int u = 0; u < b / 8; ++u) {
        const double* at = src + s * 8 * u + 2 * t;
        // Blocks 0 and 1 have their own butterflies: one point at a time.
        bool special = false;
        for (int i = 0; i < P; ++i) special = special || r0[i] + u < 2;
        if (special) {
          for (int i = 0; i < P; ++i) {
            FirstStageRun<V>(at + 2 * i, s, conj, out[i] + 16 * u, r0[i] + u, w);
          }
          continue;
        }
        R in[8], y[8];
        for (int q = 0; q < 8; ++q) {
          in[q] = V::Load(at + s * q);
          if (conj) in[q] = V::NegIm(in[q]);
        }
        const double* tw[P];
        double* dst[P];
        for (int i = 0; i < P; ++i) {
          tw[i] = w + 4 * (r0[i] + u);
          dst[i] = out[i] + 16 * u;
        }
        R cs1, cs2;
        V::LoadTwiddlePairsOf(tw, &cs1, &cs2);
        Tw<V> twd[8];
        DeriveTw<V>(V::DupRe(cs1), V::DupIm(cs1), V::DupRe(cs2), V::DupIm(cs2), twd);
        EightPoint<V>(in, kappa, y);
        for (int q = 1; q < 8; ++q) y[q] = Rotate<V>(y[q], twd[q]);
        V::StoreBlocksAt(dst, y);
      }
    }
  }
}

// Requires b a multiple of 8 up to kFirstStageBlockMax, j0 <= k0 multiples
// of b, k0 + b <= m, w the twiddle part.  The exchanges of BitReverseTileRange
// over rows k0 .. k0 + b - 1 and columns j0 .. j0 + b - 1 (at offset 0 and,
// when g > 0, again at offset g), each row of output points then put through
// the radix-8 stage of stride 2 (point p of the transform in block p / 8).
template <class V>
void BitReverseFirstStageBlock(double* a, const std::int32_t* v, int k0, int j0, int b, int g,
                               bool conj, const double* w) {
  // The rows' twiddles lie far apart in the table: ask for them all before
  // the copies, so that they arrive while the points are loaded.
  for (int half = 0; half < 2; ++half) {
    const long first = half * (g / 2);
    for (int i = 0; i < b; ++i) {
      const double* tk = w + 4 * ((first + v[k0 + i] / 2 + j0) / 8);
      const double* tj = w + 4 * ((first + v[j0 + i] / 2 + k0) / 8);
      for (int c = 0; c < b / 2; c += 8) {
        __builtin_prefetch(tk + c);
        __builtin_prefetch(tj + c);
      }
    }
    if (g == 0) break;
  }
  // The mirror rows of the next pair of the same row of blocks lie far from
  // these: ask for them now, so that they arrive while this pair computes.
  if (j0 + b < k0) {
    for (int half = 0; half < 2; ++half) {
      for (int c = 0; c < b; ++c) {
        const double* in = a + half * g + v[j0 + b + c] + 2 * k0;
        for (int d = 0; d < 2 * b; d += 8) __builtin_prefetch(in + d);
      }
      if (g == 0) break;
    }
  }
  const long s = 2L * b;
  // Row copies in registers of the lane: short, and many, for a library call.
  const auto copy_rows = [&](double* to, const double* from, int row0, int col0) {
    for (int c = 0; c < b; ++c) {
      double* row_to = to + s * c;
      const double* in = from + v[row0 + c] + 2 * col0;
      for (int d = 0; d < s; d += 2 * V::kPoints) V::Store(row_to + d, V::Load(in + d));
    }
  };
  for (int half = 0; half < 2; ++half) {
    double* base = a + half * g;
    const long first = half * (g / 2);
    alignas(64) double xs[2 * kFirstStageBlockMax * kFirstStageBlockMax];
    copy_rows(xs, base, k0, j0);
    if (k0 == j0) {
      FirstStageRows<V>(base, v, j0, k0, b, first, xs, conj, w);
    } else {
      alignas(64) double ys[2 * kFirstStageBlockMax * kFirstStageBlockMax];
      copy_rows(ys, base, j0, k0);
      FirstStageRows<V>(base, v, j0, k0, b, first, xs, conj, w);
      FirstStageRows<V>(base, v, k0, j0, b, first, ys, conj, w);
    }
    if (g == 0) break;
  }
}

}  // namespace tesmora

#endif  // TESMORA_FFT_BIT_REVERSE_FIRST_STAGE_H_
