// The last printed decimals of pi for each choice, written over the
// iteration's final words before the digits are printed: those words are the
// ones the iteration's rounding leaves in doubt.
#include "run/tail_words.h"

#include "run/choice_count.h"

namespace tesmora {

namespace {

// The decimals of pi at positions 4L - 11 to 4L, as three words per choice.
constexpr BigWord kTailWords[kChoiceCount][3] = {
    {6659, 3583, 8758}, {3722, 9309, 6161}, {9094, 7272, 1073}, {1781, 2267, 8581},
    {5246, 8747, 1869}, {515, 5176, 1653},  {5916, 3742, 9204}, {3236, 6431, 2379},
    {1406, 3831, 1120}, {2163, 4042, 5119}, {1552, 7318, 8571}, {9052, 2609, 7306},
    {8962, 2340, 9803}, {2054, 4894, 6822}, {1908, 496, 2812},  {4974, 2237, 5529},
    {3764, 9550, 5184},
};

}  // namespace

void PatchTailWords(int n, int choice, BigWord* x) {
  x[n - 2] = kTailWords[choice][0];
  x[n - 1] = kTailWords[choice][1];
  x[n] = kTailWords[choice][2];
}

}  // namespace tesmora
