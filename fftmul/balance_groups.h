// The balanced groups of a load (CarryKernels::balance), over a word lane L
// of L::kWidth words (bignum/carry_lookahead.h): the plain lane takes one
// word at a time (carry_plain.cpp), the vector lanes eight or sixteen.  Every
// width gives the samples of the single chain.  A word of R/2 or more makes a
// carry and becomes a negative sample, a word of R/2 - 1 passes one on.
#ifndef TESMORA_FFTMUL_BALANCE_GROUPS_H_
#define TESMORA_FFTMUL_BALANCE_GROUPS_H_

#include <cstdint>

#include "bignum/bignum.h"
#include "bignum/carry_lookahead.h"

namespace tesmora {

namespace {

template <WordLane L>
int BalanceGroups(int R, int hi, int lo, const BigWord* w, double* S, int* carry) {
  constexpr int kWidth = L::kWidth;
  std::uint32_t c = static_cast<std::uint32_t>(*carry);
  int j = hi;
  for (; j - (kWidth - 1) >= lo; j -= kWidth) {
    const int b = j - (kWidth - 1);
    const typename L::Words turned = L::Turn(L::Load(w + b));
    L::StoreDoubles(S + b, L::Turn(CarryGroup<L>(turned, R / 2 - 1, R, &c)));
  }
  *carry = static_cast<int>(c);
  return j;
}

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_BALANCE_GROUPS_H_
