// Balanced loads, shared among the threads of the current pool.
#include "fftmul/balance.h"

#include "cpu/parallel.h"
#include "fftmul/carry_kernels.h"

namespace tesmora {

namespace {

// Fewest positions worth a part of their own.
constexpr int kMinLoadPart = 1 << 15;

}  // namespace

// Shared among the pool's threads in parts.  The carry into a position is
// exact without the positions below it: it is 1 when the nearest word above
// that is not R/2 - 1 is R/2 or more (a word of R/2 - 1 passes a carry on),
// and 0 when there is none.  So every part starts from its true carry, and
// the samples are those of the single chain.
void BalanceWords(int R, int L, int k, const BigWord* w, double* S) {
  const CarryKernels& kernels = CurrentCarryKernels();
  const WorkPool* pool = CurrentContext().pool;
  const int threads = pool == nullptr ? 1 : pool->threads();
  int parts = (L - 1) / kMinLoadPart;
  if (parts > threads) parts = threads;
  if (parts < 1) parts = 1;
  const int half = R / 2;
  const int top = LoadedSamples(L);
  ParallelFor(parts, [&](int part) {
    // Part p zeroes its share of samples k + 1 .. top and balances its share
    // of 2 .. k, each share counted from the top, the last part the lowest.
    const int zero_size = (top - k) / parts;
    const int zero_hi = top - part * zero_size;
    const int zero_lo = part == parts - 1 ? k + 1 : zero_hi - zero_size + 1;
    for (int j = zero_hi; j >= zero_lo; --j) S[j] = 0.0;
    const int size = (k - 1) / parts;
    const int hi = k - part * size;
    const int lo = part == parts - 1 ? 2 : hi - size + 1;
    if (hi < lo) return;
    int carry = 0;
    for (int j = hi + 1; j <= k; ++j) {
      if (w[j] == half - 1) continue;
      carry = w[j] >= half ? 1 : 0;
      break;
    }
    // Sample 2 takes the last carry unbalanced: sample 1 stays the exact
    // leading word that the lead slot mirrors.
    const int stop = lo < 3 ? 3 : lo;
    const int j = kernels.balance(R, hi, stop, w, S, &carry);
    PlainCarryKernels().balance(R, j, stop, w, S, &carry);  // the words left below a group
    if (lo == 2) S[2] = static_cast<double>(w[2] + carry);
  });
}

}  // namespace tesmora
