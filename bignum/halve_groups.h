// The groups of a halving (WordKernels::halve_groups), written once over a
// word lane L (carry_lookahead.h): the plain lane takes one word at a time,
// the vector lanes eight or sixteen.  Since R is even, the remainder carried
// into a word is the parity of the word before it, and v / 2 of a word v
// taking a remainder is its half plus R/2.
#ifndef TESMORA_BIGNUM_HALVE_GROUPS_H_
#define TESMORA_BIGNUM_HALVE_GROUPS_H_

#include "bignum/bignum.h"
#include "bignum/carry_lookahead.h"

namespace tesmora {

namespace {

template <WordLane L>
int HalveGroups(BigWord half, int last, const BigWord* xd, BigWord* od, BigWord* r) {
  using Words = typename L::Words;
  const Words halves = L::Set1(half);
  const Words ones = L::Set1(1);
  const Words zero = L::Set1(0);
  BigWord before = *r;
  int j = 0;
  for (; j + L::kWidth <= last; j += L::kWidth) {
    const Words v = L::Load(xd + j);
    const Words odd = L::Sub(zero, L::And(L::Before(v, before), ones));  // -1 where odd
    L::Store(od + j, L::Add(L::Half(v), L::And(halves, odd)));
    before = L::Last(v);
  }
  *r = before & 1;
  return j;
}

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_HALVE_GROUPS_H_
