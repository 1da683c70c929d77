// The base lanes of doubles that the kernel families extend: one per
// instruction set, each a vector of kLanes doubles with the operations every
// family needs.  The plain lane (one double in portable C++) is here; the
// vector ones are in lanes_avx2.h and lanes_avx512.h, included only by the
// files compiled for them.  A family adds its own loads, stores and shuffles
// to a base lane; every lane rounds each operation as a double does, so
// every width gives the same bits.
#ifndef TESMORA_CPU_LANES_H_
#define TESMORA_CPU_LANES_H_

#include <cmath>
#include <concepts>

namespace tesmora {

// A vector V of kLanes doubles.  Load and Store move kLanes consecutive
// doubles at any alignment; Set1 fills every lane; Add, Sub, Mul round lane by
// lane; Max and Min give the second operand where either is NaN; Trunc rounds
// toward zero.
template <class L>
concept DoubleLane = requires(typename L::V a, const double* p, double* q, double x) {
  { L::kLanes } -> std::convertible_to<int>;
  { L::Set1(x) } -> std::same_as<typename L::V>;
  { L::Load(p) } -> std::same_as<typename L::V>;
  L::Store(q, a);
  { L::Add(a, a) } -> std::same_as<typename L::V>;
  { L::Sub(a, a) } -> std::same_as<typename L::V>;
  { L::Mul(a, a) } -> std::same_as<typename L::V>;
  { L::Max(a, a) } -> std::same_as<typename L::V>;
  { L::Min(a, a) } -> std::same_as<typename L::V>;
  { L::Trunc(a) } -> std::same_as<typename L::V>;
};

// One double.  In every including file its own (as the vector lanes are), so
// that no copy compiled for a vector instruction set serves the plain path.
namespace {

struct PlainLane {
  using V = double;
  static constexpr int kLanes = 1;
  static V Set1(double x) { return x; }
  static V Load(const double* p) { return *p; }
  static void Store(double* p, V a) { *p = a; }
  static V Add(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V a, V b) { return a * b; }
  // As the vector instructions: the second operand where either is NaN.
  static V Max(V a, V b) { return a > b ? a : b; }
  static V Min(V a, V b) { return a < b ? a : b; }
  static V Trunc(V a) { return std::trunc(a); }
};

static_assert(DoubleLane<PlainLane>);

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_CPU_LANES_H_
