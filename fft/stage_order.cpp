// The order of the butterfly stages: which butterflies run when and on which
// thread, the same for the kernels of every level.
//
// After the bit reversal, the radix-8 stage of stride l acts on blocks of 8l
// doubles, each depending only on the eight blocks of the stage before that
// it covers.  So the stages can run depth first: a block of the stage of
// stride l is finished, with all the stages below it, before the next block is
// begun, and the work of a block stays in cache.  Blocks small enough to sit
// in the first levels of cache run their stages breadth first.  Only the
// order of independent butterflies changes, never their arithmetic.
//
// When the context has a pool and the transform is long, blocks of a middle
// size go to the threads whole; the stages above them and the final pass are
// shared out by columns.
#include "fft/stage_order.h"

#include <cstdint>

#include "cpu/parallel.h"

namespace tesmora {

namespace {

// Blocks up to this many doubles (8 KiB) run their stages breadth first: they
// stay in the first level of cache from stage to stage, and the stage above
// them finds its block of 64 KiB in the second.
constexpr int kLeaf = 1 << 10;
// Transforms from this many doubles on are shared over the current pool.
constexpr int kParallelMin = 1 << 17;
// Column slices of a shared stage: at least this many doubles (whole cache lines).
constexpr int kSlice = 16;
// Columns of the fused last stage and final pass done together: rows of 2 KiB,
// long enough for the prefetchers, and far enough apart in their low address
// bits that the loads of one block do not wait on the stores of the last.
constexpr int kFusedColumns = 256;

// The stages of stride first, 8 first, .. with blocks of at most top doubles,
// over the doubles off .. off + size - 1 (a whole number of those blocks);
// conj_in conjugates the points in the stage of stride 2.
void BreadthFirst(const FftKernels& k, double* a, const double* w, int off, int size, int top,
                  int first, bool conj_in) {
  for (int l = first; l <= top / 8; l *= 8) {
    if (l == 2 && conj_in) {
      k.first_stage_conj(a, w, off / 16, (off + size) / 16);
    } else {
      k.stage(l, a, w, off / (8 * l), (off + size) / (8 * l), 0, l);
    }
  }
}

// All stages from stride first on with blocks of at most b doubles over the
// block at off (b a block size of a radix-8 stage).
void DepthFirst(const FftKernels& k, double* a, const double* w, int off, int b, int first,
                bool conj_in) {
  if (b <= kLeaf) {
    BreadthFirst(k, a, w, off, b, b, first, conj_in);
    return;
  }
  const int child = b / 8;
  for (int c = 0; c < 8; ++c) DepthFirst(k, a, w, off + c * child, child, first, conj_in);
  k.stage(child, a, w, off / b, off / b + 1, 0, child);
}

// Splits the columns 0 .. l - 1 of each of the `blocks` blocks into `slices`
// slices so that there are about 4 parts per thread.
int Slices(int l, int blocks, int threads) {
  if (threads == 1) return 1;
  int slices = 1;
  while (slices * blocks < 4 * threads && l / (2 * slices) >= kSlice) slices *= 2;
  return slices;
}

// One radix-8 stage of stride l >= 16 over all n / (8l) blocks, shared by columns and blocks.
void SharedStage(const FftKernels& k, int n, int l, double* a, const double* w, int threads) {
  const int blocks = n / (8 * l);
  const int slices = Slices(l, blocks, threads);
  const int width = l / slices;
  ParallelFor(blocks * slices, [&](int part) {
    const int r = part / slices, c0 = (part % slices) * width;
    k.stage(l, a, w, r, r + 1, c0, c0 + width);
  });
}

enum class Final { kNone, kRadix2, kRadix4, kRadix8 };

// The final pass of stride l over columns c0 .. c1 - 2.
void FinalPass(const FftKernels& k, Final last, int l, double* a, const double* w, int c0, int c1,
               bool conj) {
  switch (last) {
    case Final::kRadix8:
      k.radix8(l, a, w, c0, c1, conj);
      break;
    case Final::kRadix4:
      k.radix4(l, a, c0, c1, conj);
      break;
    case Final::kRadix2:
      k.radix2(l, a, c0, c1, conj);
      break;
    case Final::kNone:
      break;
  }
}

// The last radix-8 stage (blocks of l doubles, stride l/8) and the final pass
// of stride l together, over columns c0 .. c1 - 2 of the stage (multiples of
// kSlice): the final butterflies at column c + f*l/8 read exactly the outputs
// of the stage's butterflies at column c in every block, so a narrow slice of
// columns goes through both while it is in cache.
void FusedTop(const FftKernels& k, int n, int l, Final last, double* a, const double* w, int c0,
              int c1, bool conj) {
  const int stride = l / 8, blocks = n / l;
  for (int c = c0; c < c1; c += kFusedColumns) {
    const int width = c1 - c < kFusedColumns ? c1 - c : kFusedColumns;
    for (int r = 0; r < blocks; ++r) k.stage(stride, a, w, r, r + 1, c, c + width);
    for (int f = 0; f < 8; ++f) {
      FinalPass(k, last, l, a, w, c + f * stride, c + f * stride + width, conj);
    }
  }
}

// The radix-8 stages from stride first on with blocks of at most top doubles
// (top 0: none), over the whole array: blocks that fit in cache breadth
// first, larger ones depth first; with threads > 1 whole blocks to the
// threads and the stages above them shared out by columns.
void RadixEightStages(const FftKernels& k, int n, double* a, const double* w, int top, int first,
                      bool conj_in, int threads) {
  if (top == 0) return;
  if (threads == 1) {
    if (top <= kLeaf) {
      BreadthFirst(k, a, w, 0, n, top, first, conj_in);
    } else {
      for (int off = 0; off < n; off += top) DepthFirst(k, a, w, off, top, first, conj_in);
    }
    return;
  }
  // Whole blocks of size `own`, at least 4 per thread.
  int own = top;
  while (own > 16 && n / own < 4 * threads) own /= 8;
  ParallelFor(n / own, [&](int part) {
    if (own <= kLeaf) {
      BreadthFirst(k, a, w, part * own, own, own, first, conj_in);
    } else {
      DepthFirst(k, a, w, part * own, own, first, conj_in);
    }
  });
  for (int b = own; b <= top / 8; b *= 8) SharedStage(k, n, b, a, w, threads);
}

// The radix-8 stages from stride first on with blocks of at most top doubles
// (top 0: none), then the final pass of the given kind and stride l (l == top
// unless top == 0).
void RunPasses(const FftKernels& k, int n, double* a, const double* w, int top, int first,
               bool conj_in, Final last, int l, bool conj) {
  const int threads = StageThreads(n);
  if (last != Final::kNone && top > kLeaf) {
    RadixEightStages(k, n, a, w, top / 8, first, conj_in, threads);
    const int slices = Slices(l / 8, 1, threads);
    const int width = l / 8 / slices;
    ParallelFor(slices, [&](int part) {
      FusedTop(k, n, l, last, a, w, part * width, (part + 1) * width, conj);
    });
    return;
  }
  RadixEightStages(k, n, a, w, top, first, conj_in, threads);
  if (last == Final::kNone) return;
  const int slices = Slices(l, 1, threads);
  const int width = l / slices;
  ParallelFor(slices, [&](int part) {
    FinalPass(k, last, l, a, w, part * width, (part + 1) * width, conj);
  });
}

}  // namespace

int StageThreads(int n) {
  const WorkPool* pool = CurrentContext().pool;
  return pool == nullptr || n < kParallelMin ? 1 : pool->threads();
}

// Requires n >= 16, l >= 2 a power of two, 8l <= n.
void RunStage(const FftKernels& k, int n, int l, double* a, const double* w) {
  const int threads = StageThreads(n);
  if (l >= 16 && threads > 1) {
    SharedStage(k, n, l, a, w, threads);
  } else if (threads > 1) {
    // Short strides: runs of whole blocks, a multiple of 4 blocks each.
    const int blocks = n / (8 * l);
    const int run = blocks / (4 * threads) < 4 ? 4 : blocks / (4 * threads) / 4 * 4;
    ParallelFor((blocks + run - 1) / run, [&](int part) {
      const int r0 = part * run, r1 = r0 + run < blocks ? r0 + run : blocks;
      k.stage(l, a, w, r0, r1, 0, l);
    });
  } else {
    k.stage(l, a, w, 0, n / (8 * l), 0, l);
  }
}

// Requires n >= 4, a in bit-reversed order, the stages below stride first
// done.  Radix-8 stages while 8l <= n, then radix 4 (n = 4l) or radix 2 (n = 2l).
void RunForwardStages(const FftKernels& k, int n, double* a, const double* w, int first) {
  int l = 2;
  while (l <= n / 8) l *= 8;  // 8 l would pass 2^31 at the longest transforms
  const int top = l;  // block size of the last radix-8 stage
  const Final last = n > 2 * l ? Final::kRadix4 : n == 2 * l ? Final::kRadix2 : Final::kNone;
  RunPasses(k, n, a, w, top, first, false, last, l, false);
}

// Requires n >= 4, a conjugated (or, with conj_in, to be conjugated) and
// bit-reversed, the stages below stride first done.  Radix-8 stages while
// 8l < n, then a conjugating pass of radix 8, 4 or 2.
void RunBackwardStages(const FftKernels& k, int n, double* a, const double* w, int first,
                       bool conj_in) {
  int l = 2;
  while (std::int64_t{8} * l < n) l *= 8;
  const int top = l == 2 ? 0 : l;
  const Final last = n > 4 * l ? Final::kRadix8 : n == 4 * l ? Final::kRadix4 : Final::kRadix2;
  RunPasses(k, n, a, w, top, first, conj_in, last, l, true);
}

}  // namespace tesmora
