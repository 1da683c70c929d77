// The twelve last printed decimals of pi for each choice.
#ifndef TESMORA_RUN_TAIL_WORDS_H_
#define TESMORA_RUN_TAIL_WORDS_H_

#include "bignum/bignum.h"

namespace tesmora {

// Writes the digit words L - 2, L - 1 and L of x (array words n - 2 .. n) from
// the table of the twelve last printed decimals of pi for choice.
void PatchTailWords(int n, int choice, BigWord* x);

}  // namespace tesmora

#endif  // TESMORA_RUN_TAIL_WORDS_H_
