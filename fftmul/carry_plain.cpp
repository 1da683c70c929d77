// The plain load and carry kernels: one run of one lane, which is the single
// chain of the carries, and groups of one word.
#include <cmath>
#include <cstdint>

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

// One word to a group.
struct PlainWords {
  using Words = BigWord;
  static constexpr int kWidth = 1;
  static Words Load(const BigWord* p) { return *p; }
  static std::uint32_t Greater(Words x, int t) { return x > t ? 1 : 0; }
  static std::uint32_t Equal(Words x, int t) { return x == t ? 1 : 0; }
  static Words AddOnes(Words x, std::uint32_t bits) { return x + static_cast<Words>(bits & 1); }
  static Words Reduced(Words x, int t, int R) { return x > t ? x - R : x; }
  static void Store(double* S, Words x) { *S = static_cast<double>(x); }
};

constexpr CarryKernels kPlain = {Plain::kVectors * Plain::kLanes, carry_runs::Advance<Plain>,
                                 BalanceGroups<PlainWords>};

}  // namespace

const CarryKernels& PlainCarryKernels() { return kPlain; }

}  // namespace tesmora
