// The order of the forward transform on points in natural order.
//
// In natural order the stage with B columns acts within rows of 8B
// consecutive points, and the stage after it within rows of B points: the
// first stage spans the whole array, each later one splits the rows by
// eight.  So the stages run depth first: a row is finished, with all the
// stages below it, before the next row is begun, and rows small enough to
// sit in the first level of cache run their stages breadth first, the final
// radix-4 or radix-2 butterflies last.  Rows too large for the caches take
// their first two or three stages in one pass, by slices of columns, so that
// the data comes from memory twice per transform at every length.  When the
// context has a pool and the transform is long, the first stages are shared
// out by rows and columns until there are rows enough to hand to the threads
// whole.
#include "fft/natural_order.h"

#include "cpu/parallel.h"
#include "fft/stage_order.h"

namespace tesmora {

namespace {

// Rows up to this many points (256 KiB) run their stages breadth first,
// each group of columns with its twiddles derived once for all its rows.
constexpr int kLeafPoints = 16384;
// Column slices of a shared stage: at least this many columns (whole cache lines).
constexpr int kSliceColumns = 8;
// Columns of the fused first two stages done together: runs of 2 KiB, long
// enough for the prefetchers.
constexpr int kFusedColumns = 128;
// Columns of the fused first three stages: 512 runs of 512 bytes, 256 KiB.
constexpr int kFusedColumns3 = 32;
// Twiddle strides from which a stage reads its pairs from the twiddle part
// instead of the natural copy, in tables of at least NaturalShape's
// far_blocks.  The copy spreads a stage's B pairs ws entries apart, one
// cache line each, over the whole copy (512 MiB at the longest transforms,
// where a row's stage read its pairs 16 KiB and more apart); the twiddle
// part holds them in its first B entries, in the order rev(c).  Small
// strides keep the copy, whose lines come in a steady stride that the
// prefetchers follow.
constexpr long kFarStride = 64;

struct Transform {
  const FftKernels& k;
  const double* w;
  const double* wn;
  int bt;      // blocks of the natural copy of the twiddle part
  int last_b;  // columns of the last radix-8 stage: 1, or the final radix (2 or 4)
  bool far;    // strides from kFarStride read the twiddle part
};

// The stage with B columns over columns c0 .. c1 - 1 of the rows 0 .. rows - 1 at a.
void Stage(const Transform& t, int B, double* a, int rows, int c0, int c1, bool zero_tail) {
  const long ws = t.bt / B;
  const double* wn = t.far && ws >= kFarStride ? nullptr : t.wn;
  t.k.natural_stage(B, a, rows, c0, c1, t.w, wn, ws, zero_tail);
}

// All stages from S / 8 columns on over the row of S points at a, breadth
// first; the last radix-8 stage and the final butterflies in one call.
void BreadthFirst(const Transform& t, double* a, int S, bool zero_tail) {
  for (int B = S / 8; B > t.last_b; B /= 8) {
    Stage(t, B, a, S / (8 * B), 0, B, zero_tail);
    zero_tail = false;
  }
  t.k.natural_last(t.last_b, a, S, t.w, t.wn, t.bt / t.last_b, zero_tail);
}

// All stages from S / 8 columns on over the row of S points at a, depth first.
void DepthFirst(const Transform& t, double* a, int S, bool zero_tail) {
  if (S <= kLeafPoints) return BreadthFirst(t, a, S, zero_tail);
  const int B = S / 8;
  Stage(t, B, a, 1, 0, B, zero_tail);
  for (int r = 0; r < 8; ++r) DepthFirst(t, a + 2L * B * r, B, false);
}

// The first `depth` stages (2 or 3) over the columns c .. c + W - 1 of the
// last of them.  With N = 8^depth D and the point p = d1 N/8 + d2 N/64 + ..
// + e (e < D), stage j mixes the digit dj alone, so the 8^depth runs of W
// points at those columns go through all of the stages while they are in
// cache, and each stage below the first derives the twiddles of its columns
// once for all its rows.
void FusedSlice(const Transform& t, double* a, int N, int depth, int c, int W, bool zero_tail) {
  for (int j = 1; j <= depth; ++j) {
    const int B = N >> (3 * j);
    const int rows = 1 << (3 * (j - 1));
    // One call for every value of the digits below stage j's.
    for (int m = 0; m < 1 << (3 * (depth - j)); ++m) {
      int off = c;
      for (int i = depth, digits = m; i > j; --i, digits >>= 3) {
        off += (digits & 7) * (N >> (3 * i));
      }
      Stage(t, B, a, rows, off, off + W, zero_tail && j == 1);
    }
  }
}

// The first `depth` stages (2 or 3) in one pass, by slices of columns.
void FusedTop(const Transform& t, double* a, int N, int depth, bool zero_tail, int threads) {
  const int W = depth == 2 ? kFusedColumns : kFusedColumns3;
  const int slices = (N >> (3 * depth)) / W;
  const int parts = threads == 1 ? 1 : (slices < 4 * threads ? slices : 4 * threads);
  ParallelFor(parts, [&](int part) {
    const int s0 = static_cast<int>(static_cast<long>(slices) * part / parts);
    const int s1 = static_cast<int>(static_cast<long>(slices) * (part + 1) / parts);
    for (int s = s0; s < s1; ++s) FusedSlice(t, a, N, depth, s * W, W, zero_tail);
  });
}

// The stage with S / 8 columns over all N / S rows of S points, shared by
// columns (threads > 1).
void WholeStage(const Transform& t, double* a, int N, int S, bool zero_tail, int threads) {
  const int rows = N / S, B = S / 8;
  int slices = 1;
  while (slices < 4 * threads && B / (2 * slices) >= kSliceColumns) slices *= 2;
  const int width = B / slices;
  ParallelFor(slices, [&](int part) {
    Stage(t, B, a, rows, part * width, (part + 1) * width, zero_tail);
  });
}

}  // namespace

void RunForwardNatural(const FftKernels& k, int n, double* a, const double* w, const double* wn,
                       int bt, bool zero_tail, const NaturalShape& shape) {
  // The stages of the transform on bit-reversed points have strides of 2,
  // 16, .. doubles while 8l <= n, then a radix-4 (n = 4l), radix-2 (n = 2l)
  // or no final pass (n = l); the stage of stride l has n / (8l) columns here.
  int l = 2;
  while (l <= n / 8) l *= 8;  // 8 l would pass 2^31 at the longest transforms
  const Transform t{k, w, wn, bt, n / l, bt >= shape.far_blocks};
  const int N = n / 2;
  const int threads = StageThreads(n);
  int S = N;
  if (N / 8 > kLeafPoints) {
    // Rows too large for the cache: the first two stages in one pass, or
    // three where two would leave rows of more than shape.row_points, which
    // would then come from memory stage after stage.
    const int depth = N / 64 > shape.row_points ? 3 : 2;
    FusedTop(t, a, N, depth, zero_tail, threads);
    zero_tail = false;
    S = N >> (3 * depth);
  }
  while (threads > 1 && S > kLeafPoints && N / S < 4 * threads) {
    WholeStage(t, a, N, S, zero_tail, threads);
    zero_tail = false;
    S /= 8;
  }
  if (threads == 1) {
    for (int part = 0; part < N / S; ++part) DepthFirst(t, a + 2L * S * part, S, zero_tail);
    return;
  }
  ParallelFor(N / S, [&](int part) { DepthFirst(t, a + 2L * S * part, S, zero_tail); });
}

}  // namespace tesmora
