// The plain load and carry kernels: one run of one lane, which is the single
// chain of the carries, and no balancing in groups.
#include <cmath>

#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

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
  static V Trunc(V a) { return std::trunc(a); }
  static void StoreWordsU(BigWord* p, V a) { *p = static_cast<BigWord>(a); }
  static void Transpose(V*) {}
  static V KeepFirst(V, V first) { return first; }
};

// No group is balanced at once: every word goes through the caller's step.
int Balance(int, int hi, int, const BigWord*, double*, int*) { return hi; }

constexpr CarryKernels kPlain = {Plain::kVectors * Plain::kLanes, carry_runs::Advance<Plain>,
                                 Balance};

}  // namespace

const CarryKernels& PlainCarryKernels() { return kPlain; }
