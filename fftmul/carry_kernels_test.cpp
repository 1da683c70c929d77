// The load and carry kernels of a computation are resolved once, when its context is bound:
// those of its level, for its pool's parts too, and those of the preferred
// level on a thread without a binding.
#include "fftmul/carry_kernels.h"

#include <gtest/gtest.h>

#include "cpu/test_support.h"

namespace tesmora {

namespace {

TEST(CarryKernelsTest, AContextHoldsTheTableOfItsLevel) {
  level_test::ExpectTheTablesOfTheBoundLevel(&KernelTables::carry, CarryKernelsFor,
                                             CurrentCarryKernels);
}

}  // namespace

}  // namespace tesmora
