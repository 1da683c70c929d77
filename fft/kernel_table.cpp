// The choice of the transform kernels by level.
#include "fft/kernel_table.h"

namespace tesmora {

namespace {

// The table of each level of the build.
constexpr LevelTable<FftKernels> kTables[] = {TESMORA_LEVEL_TABLES(FftKernels)};

void Resolve(SimdLevel level, KernelTables* tables) { tables->fft = &FftKernelsFor(level); }

// The family's part in every context's tables, registered before main.  This
// file is in every program whose arithmetic calls CurrentFftKernels(), so the
// registration is never left out of one that reads the tables.
[[maybe_unused]] const bool registered = RegisterKernelFamily(Resolve);

}  // namespace

// The only place that maps a level to its transform kernels.
const FftKernels& FftKernelsFor(SimdLevel level) { return TableForLevel(level, kTables); }

const FftKernels& CurrentFftKernels() { return *CurrentContext().kernels.fft; }

}  // namespace tesmora
