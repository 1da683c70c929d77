// Carries through a group of words at once, written once over a word lane L
// of L::kWidth words: the plain lane takes one word at a time
// (word_lane_plain.h), the vector lanes eight or sixteen.  Every width gives
// the words of the single chain of carries.
//
// With the words of a group turned so that bit k of a mask stands for the
// k-th word from the top of the group down, g the words above t (which make a
// carry) and p those equal to t (which pass one on), the carry into word k is
// bit k of (g | p) + g + carry, exclusive-or p (the carries of a binary
// adder), and bit kWidth is the carry out of the group.
#ifndef TESMORA_BIGNUM_CARRY_LOOKAHEAD_H_
#define TESMORA_BIGNUM_CARRY_LOOKAHEAD_H_

#include <concepts>
#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

// A lane of kWidth words.  Load and Store move the words of positions p[0] ..
// p[kWidth - 1] in position order; Turn puts them in the order the masks count
// them (the k-th word from the top at bit k) and back (it is its own
// inverse).  Greater and Equal give those masks; AddOnes adds 1 to the words
// of the set bits (bits from kWidth up are ignored); Reduced takes R from the
// words above t; StoreDoubles stores the words as doubles in position order.
// For the halving (halve_groups.h), in position order: And; Half (each word
// shifted right by one); Before (each word replaced by the one before it, the
// first by a given word); Last (the last word).
template <class L>
concept WordLane = requires(typename L::Words x, const BigWord* p, BigWord* q, double* s,
                            std::uint32_t bits, int t) {
  { L::kWidth } -> std::convertible_to<int>;
  { L::Set1(t) } -> std::same_as<typename L::Words>;
  { L::Load(p) } -> std::same_as<typename L::Words>;
  L::Store(q, x);
  L::StoreDoubles(s, x);
  { L::Add(x, x) } -> std::same_as<typename L::Words>;
  { L::Sub(x, x) } -> std::same_as<typename L::Words>;
  { L::Turn(x) } -> std::same_as<typename L::Words>;
  { L::Greater(x, t) } -> std::same_as<std::uint32_t>;
  { L::Equal(x, t) } -> std::same_as<std::uint32_t>;
  { L::AddOnes(x, bits) } -> std::same_as<typename L::Words>;
  { L::Reduced(x, t, t) } -> std::same_as<typename L::Words>;
  { L::And(x, x) } -> std::same_as<typename L::Words>;
  { L::Half(x) } -> std::same_as<typename L::Words>;
  { L::Before(x, t) } -> std::same_as<typename L::Words>;
  { L::Last(x) } -> std::convertible_to<BigWord>;
} && L::kWidth < 32;  // the masks and the carry out of a group fit in 32 bits

namespace {

// The turned words s, each at most 2t + 1, with the carries taken in: a word
// above t (after its carry) has R taken off and makes a carry, a word of t
// passes one on.  *carry is the carry into the top word before and out of the
// bottom one after.
template <WordLane L>
typename L::Words CarryGroup(typename L::Words s, int t, int R, std::uint32_t* carry) {
  const std::uint32_t g = L::Greater(s, t);
  const std::uint32_t p = L::Equal(s, t);
  const std::uint32_t sum = (g | p) + g + *carry;
  *carry = sum >> L::kWidth;
  return L::Reduced(L::AddOnes(s, sum ^ p), t, R);
}

// z[i] = x[i - ox] + y[i - oy] + carry (kSub false) or x[i - ox] - y[i - oy] -
// borrow (kSub true), reduced into 0 .. R - 1, for i from hi - 1 down in whole
// groups at or above lo; *c is the carry (borrow) into the first group and out
// of the last.  Returns the position below the last group done.  A group reads
// its words before it writes, and none above its own.
//
// A difference runs as the sum x + (R - 1 - y) + (1 - borrow), which is R more
// than x - y - borrow: its carries are the borrows negated and its words are
// the difference's words.
template <WordLane L, bool kSub>
int SumGroups(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
              BigWord* z, BigWord* c) {
  const typename L::Words top = L::Set1(R - 1);
  std::uint32_t carry = static_cast<std::uint32_t>(kSub ? 1 - *c : *c);
  int i = hi;
  for (; i - L::kWidth >= lo; i -= L::kWidth) {
    const int b = i - L::kWidth;
    typename L::Words v = L::Load(y + b - oy);
    if constexpr (kSub) v = L::Sub(top, v);
    const typename L::Words s = L::Turn(L::Add(L::Load(x + b - ox), v));
    L::Store(z + b, L::Turn(CarryGroup<L>(s, R - 1, R, &carry)));
  }
  *c = static_cast<BigWord>(kSub ? 1 - carry : carry);
  return i;
}

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_CARRY_LOOKAHEAD_H_
