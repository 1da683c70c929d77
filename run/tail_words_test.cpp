#include "run/tail_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "run/pi_oracle.h"

namespace tesmora {
namespace {

TEST(PatchTailWordsTest, RowsMatchPi) {
  // Rows 0 to 7 here; the later rows need pi to tens of millions of digits,
  // which bench/verify compares every digit file of a Release build with.
  const PiOracle pi(2097152);
  for (int choice = 0; choice <= 7; ++choice) {
    SCOPED_TRACE(choice);
    const int L = 1 << (choice + 12);
    std::vector<BigWord> x(L + 4, 7);
    PatchTailWords(L + 2, choice, x.data());
    const std::int64_t words = (std::int64_t{x[L]} * 10000 + x[L + 1]) * 10000 + x[L + 2];
    EXPECT_EQ(words, pi.Tail12(4 * static_cast<unsigned long>(L)));
    EXPECT_EQ(x[L - 1], 7);  // nothing before the three words
    EXPECT_EQ(x[L + 3], 7);  // nor the last, unprinted word
  }
}

}  // namespace
}  // namespace tesmora
