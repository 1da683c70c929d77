// The choice of the load and carry kernels by level.
#include "fftmul/carry_kernels.h"

namespace tesmora {

namespace {

// The table of each level of the build.
constexpr LevelTable<CarryKernels> kTables[] = {TESMORA_LEVEL_TABLES(CarryKernels)};

void Resolve(SimdLevel level, KernelTables* tables) { tables->carry = &CarryKernelsFor(level); }

// The family's part in every context's tables, registered before main.  This
// file is in every program whose arithmetic calls CurrentCarryKernels(), so the
// registration is never left out of one that reads the tables.
[[maybe_unused]] const bool registered = RegisterKernelFamily(Resolve);

}  // namespace

// The only place that maps a level to its load and carry kernels.
const CarryKernels& CarryKernelsFor(SimdLevel level) { return TableForLevel(level, kTables); }

const CarryKernels& CurrentCarryKernels() { return *CurrentContext().kernels.carry; }

}  // namespace tesmora
