// The order of the forward transform on points in natural order.
//
// In natural order the stage with B columns acts within rows of 8B
// consecutive points, and the stage after it within rows of B points: the
// first stage spans the whole array, each later one splits the rows by
// eight.  So the stages run depth first: a row is finished, with all the
// stages below it, before the next row is begun, and rows small enough to
// sit in the first level of cache run their stages breadth first, the final
// radix-4 or radix-2 butterflies last.  When the context has a pool and the
// transform is long, the first stages are shared out by rows and columns
// until there are rows enough to hand to the threads whole.
#include "fft/natural_order.h"

#include "fft/parallel.h"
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

struct Transform {
  const FftKernels& k;
  const double* w;
  const double* wn;
  int bt;      // blocks of the natural copy of the twiddle part
  int last_b;  // columns of the last radix-8 stage: 1, or the final radix (2 or 4)
};

// The stage with B columns over columns c0 .. c1 - 1 of the rows 0 .. rows - 1 at a.
void Stage(const Transform& t, int B, double* a, int rows, int c0, int c1, bool zero_tail) {
  t.k.natural_stage(B, a, rows, c0, c1, t.w, t.wn, t.bt / B, zero_tail);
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

// The first two stages together, over slices of kFusedColumns columns of
// the second: its butterflies at columns c .. c + W - 1 of the eight rows
// read exactly the outputs of the first stage's butterflies at the columns
// c + v N / 64 .. (v = 0 .. 7), so those 64 runs of W points go through both
// stages while they are in cache, and the second stage derives the twiddles
// of its columns once for its eight rows.
void FusedTop(const Transform& t, double* a, int N, bool zero_tail, int threads) {
  const int B1 = N / 8, B2 = N / 64;
  const int slices = B2 / kFusedColumns;
  const int parts = threads == 1 ? 1 : (slices < 4 * threads ? slices : 4 * threads);
  ParallelFor(parts, [&](int part) {
    const int s0 = static_cast<int>(static_cast<long>(slices) * part / parts);
    const int s1 = static_cast<int>(static_cast<long>(slices) * (part + 1) / parts);
    for (int c = s0 * kFusedColumns; c < s1 * kFusedColumns; c += kFusedColumns) {
      for (int v = 0; v < 8; ++v) {
        Stage(t, B1, a, 1, c + v * B2, c + v * B2 + kFusedColumns, zero_tail);
      }
      Stage(t, B2, a, 8, c, c + kFusedColumns, false);
    }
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
                       int bt, bool zero_tail) {
  // The stages of the transform on bit-reversed points have strides of 2,
  // 16, .. doubles while 8l <= n, then a radix-4 (n = 4l), radix-2 (n = 2l)
  // or no final pass (n = l); the stage of stride l has n / (8l) columns here.
  int l = 2;
  while (l <= n / 8) l *= 8;  // 8 l would pass 2^31 at the longest transforms
  const Transform t{k, w, wn, bt, n / l};
  const int N = n / 2;
  const int threads = StageThreads(n);
  int S = N;
  if (N / 8 > kLeafPoints) {
    // Rows too large for the cache: the first two stages in one pass.
    FusedTop(t, a, N, zero_tail, threads);
    zero_tail = false;
    S = N / 64;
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
