// The balanced groups of a load (CarryKernels::balance), written once over a
// lane type L of L::kWidth words: the plain lane takes one word at a time
// (carry_plain.cpp), the vector lanes eight or sixteen.  Every width gives
// the samples of the single chain.
//
// With the words of a group taken in reverse, so that bit k stands for the
// k-th position from the top of the group down, g the words of R/2 or more
// (which generate a carry) and p those of R/2 - 1 (which pass one on), the
// carry into position k is bit k of (g | p) + g + carry, exclusive-or p (the
// carries of a binary adder), and bit kWidth is the carry out of the group.
//
// L provides Words; Load (the words of positions b .. b + kWidth - 1, in
// lanes of the lane type's own order); Greater, Equal (bit k set where the
// word k-th from the top is greater than, equal to t); AddOnes (1 added to
// the words of the set bits, counted the same way); Reduced (R taken from the
// words above t); Store (the words as doubles back in position order).
#ifndef TESMORA_FFTMUL_BALANCE_GROUPS_H_
#define TESMORA_FFTMUL_BALANCE_GROUPS_H_

#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

namespace {

template <class L>
int BalanceGroups(int R, int hi, int lo, const BigWord* w, double* S, int* carry) {
  constexpr int kWidth = L::kWidth;
  const int t = R / 2 - 1;
  std::uint32_t c = static_cast<std::uint32_t>(*carry);
  int j = hi;
  for (; j - (kWidth - 1) >= lo; j -= kWidth) {
    const int b = j - (kWidth - 1);
    const typename L::Words words = L::Load(w + b);
    const std::uint32_t g = L::Greater(words, t);
    const std::uint32_t p = L::Equal(words, t);
    const std::uint32_t sum = (g | p) + g + c;
    L::Store(S + b, L::Reduced(L::AddOnes(words, sum ^ p), t, R));
    c = sum >> kWidth;
  }
  *carry = static_cast<int>(c);
  return j;
}

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_BALANCE_GROUPS_H_
