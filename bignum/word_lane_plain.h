// The plain word lane: one word, the single chain of carries.
#ifndef TESMORA_BIGNUM_WORD_LANE_PLAIN_H_
#define TESMORA_BIGNUM_WORD_LANE_PLAIN_H_

#include <cstdint>

#include "bignum/bignum.h"

namespace tesmora {

namespace {

// Lets the group templates run one word at a time: a group is a single word, a mask is 0 or 1 in
// bit 0, and no function keeps state between calls.
struct PlainWords {
  using Words = BigWord;
  static constexpr int kWidth = 1;
  static Words Set1(int x) { return x; }
  static Words Load(const BigWord* p) { return *p; }
  static void Store(BigWord* p, Words x) { *p = x; }
  static void StoreDoubles(double* s, Words x) { *s = static_cast<double>(x); }
  static Words Add(Words x, Words y) { return x + y; }
  static Words Sub(Words x, Words y) { return x - y; }
  static Words Turn(Words x) { return x; }
  static std::uint32_t Greater(Words x, int t) { return x > t ? 1 : 0; }
  static std::uint32_t Equal(Words x, int t) { return x == t ? 1 : 0; }
  // Bits above bit 0 are dropped, since they have no lane here.
  static Words AddOnes(Words x, std::uint32_t bits) { return x + static_cast<Words>(bits & 1); }
  // With R = 10 and t = 9, 13 becomes 3 and 9 stays; R is subtracted at most once.
  static Words Reduced(Words x, int t, int R) { return x > t ? x - R : x; }
  static Words And(Words x, Words y) { return x & y; }
  static Words Half(Words x) { return x >> 1; }
  // A lone lane has no neighbour within its group, so the result is first alone.
  static Words Before(Words, BigWord first) { return first; }
  static BigWord Last(Words x) { return x; }
};

}  // namespace

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_LANE_PLAIN_H_
