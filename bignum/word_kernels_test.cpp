// The word kernels of a computation are resolved once, when its context is bound:
// those of its level, for its pool's parts too, and those of the preferred
// level on a thread without a binding.
#include "bignum/word_kernels.h"

#include <gtest/gtest.h>

#include "cpu/test_support.h"

namespace tesmora {

namespace {

TEST(WordKernelsTest, AContextHoldsTheTableOfItsLevel) {
  level_test::ExpectTheTablesOfTheBoundLevel(&KernelTables::words, WordKernelsFor,
                                             CurrentWordKernels);
}

}  // namespace

}  // namespace tesmora
