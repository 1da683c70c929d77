// Passes over long word arrays shared among the threads of the current
// context's pool.  Short passes run on the calling thread alone, so that they
// never pay the hand-over; every pass gives the words of one pass on one thread.
#ifndef TESMORA_BIGNUM_WORD_PARTS_H_
#define TESMORA_BIGNUM_WORD_PARTS_H_

#include "bignum/bignum.h"

namespace tesmora {

// Fewest words worth a part of their own.
constexpr int kMinPartWords = 1 << 15;
// Most parts of one pass: the size of the per-part arrays on the stack.
constexpr int kMaxParts = 64;

// The parts a pass over count words is cut into: one per sharing thread of
// the current pool, none shorter than kMinPartWords, at most kMaxParts, at least 1.
int WordParts(int count);

// The first i in lo .. hi - 1 with x[i] != y[i], or hi when there is none.
int FirstDifference(int lo, int hi, const BigWord* x, const BigWord* y);

// The first i in lo .. hi - 1 with x[i] != 0, or hi when there is none.
int FirstNonZero(int lo, int hi, const BigWord* x);

// Requires src and dst not to overlap.  dst[i] = src[i] for i in 0 .. count - 1.
void WordsCopy(int count, const BigWord* src, BigWord* dst);

// x[i] = 0 for i in 0 .. count - 1.
void WordsClear(int count, BigWord* x);

// Requires j >= 0.  z[i] = z[i + j] for i from 0 up to count - 1 (the words
// move j places towards the front, as one ascending pass would move them).
void WordsMoveDown(int count, int j, BigWord* z);

}  // namespace tesmora

#endif  // TESMORA_BIGNUM_WORD_PARTS_H_
