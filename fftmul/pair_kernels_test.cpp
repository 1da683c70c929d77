// The pair passes of a computation are resolved once, when its context is bound:
// those of its level, for its pool's parts too, and those of the preferred
// level on a thread without a binding.
#include "fftmul/pair_kernels.h"

#include <gtest/gtest.h>

#include "cpu/test_support.h"

namespace tesmora {

namespace {

TEST(PairKernelsTest, AContextHoldsTheTableOfItsLevel) {
  level_test::ExpectTheTablesOfTheBoundLevel(&KernelTables::pairs, PairKernelsFor,
                                             CurrentPairKernels);
}

}  // namespace

}  // namespace tesmora
