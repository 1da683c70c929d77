// The plain word kernels: sums and differences a word at a time, the single
// chain of carries, and the runs of a product one run to a lane.
#include "bignum/carry_lookahead.h"
#include "bignum/halve_groups.h"
#include "bignum/mul_runs.h"
#include "bignum/word_kernels.h"
#include "bignum/word_lane_plain.h"

namespace tesmora {

namespace {

// One run per lane.
struct PlainMulLane : PlainLane {
  static constexpr int kGroups = kMulRuns;
  using Columns = BigWord[kGroups][4];
  static V Digits(const Columns& col, int g, int j) { return col[g][j]; }
  static void SetWords(Columns& col, int g, int j, V v) { col[g][j] = static_cast<BigWord>(v); }
  static void LoadColumns(const BigWord* xd, int t, Columns& col) {
    for (int g = 0; g < kGroups; ++g) {
      for (int j = 0; j < 4; ++j) col[g][j] = xd[g * kMulRunWords + t + j];
    }
  }
  static void StoreColumns(const Columns& col, int t, BigWord* od) {
    for (int g = 0; g < kGroups; ++g) {
      for (int j = 0; j < 4; ++j) od[g * kMulRunWords + t + j] = col[g][j];
    }
  }
};

constexpr WordKernels kPlain = {SumGroups<PlainWords, false>, SumGroups<PlainWords, true>,
                                MulRuns<PlainMulLane>, HalveGroups<PlainWords>};

}  // namespace

const WordKernels& PlainWordKernels() { return kPlain; }

}  // namespace tesmora
