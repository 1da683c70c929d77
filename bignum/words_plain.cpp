// The plain word kernels: no groups, and the runs of a product one word of
// each run after the other.
#include <cstdint>

#include "bignum/word_kernels.h"

namespace {

int NoGroups(BigWord, int, int, int, int hi, const BigWord*, const BigWord*, BigWord*, BigWord*) {
  return hi;
}

void MulRuns(double R, double inv, double m, const BigWord* xd, BigWord* od, double* cy, bool) {
  constexpr int len = kMulRunWords;
  for (int t = len - 1; t >= 0; --t) {
    for (int k = 0; k < kMulRuns; ++k) {
      const int i = k * len + t;
      const double v = xd[i] * m + cy[k] + 0.5;
      cy[k] = static_cast<double>(static_cast<std::int64_t>(v * inv));
      od[i] = static_cast<BigWord>(v - cy[k] * R);
    }
  }
}

int NoHalveGroups(BigWord, int, const BigWord*, BigWord*, BigWord*) { return 0; }

constexpr WordKernels kPlain = {NoGroups, NoGroups, MulRuns, NoHalveGroups};

}  // namespace

const WordKernels& PlainWordKernels() { return kPlain; }
