// The plain load and carry kernels: one run of one lane, which is the single
// chain of the carries, and groups of one word.
#include <cmath>
#include <cstdint>

#include "bignum/word_lane_plain.h"
#include "fftmul/balance_groups.h"
#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

namespace {

struct Plain {
  using V = double;
  static constexpr int kLanes = 1;
  static constexpr int kVectors = 1;
  static V Set1(double a) { return a; }
  static V Load(const double* p) { return *p; }
  static V LoadU(const double* p) { return *p; }
  static void Store(double* p, V a) { *p = a; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  // As the vector instructions: the second operand where either is NaN.
  static V Max(V a, V b) { return a > b ? a : b; }
  static V Min(V a, V b) { return a < b ? a : b; }
  static V Trunc(V a) { return std::trunc(a); }
  static void StoreWordsU(BigWord* p, V a) { *p = static_cast<BigWord>(a); }
  static void Transpose(V*) {}
  static V KeepFirst(V, V first) { return first; }
};

constexpr CarryKernels kPlain = {Plain::kVectors * Plain::kLanes, carry_runs::Advance<Plain>,
                                 BalanceGroups<PlainWords>};

}  // namespace

const CarryKernels& PlainCarryKernels() { return kPlain; }

}  // namespace tesmora
