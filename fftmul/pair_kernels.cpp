// The choice of the pair passes by level.
#include "fftmul/pair_kernels.h"

namespace tesmora {

namespace {

// The table of each level of the build.
constexpr LevelTable<PairKernels> kTables[] = {TESMORA_LEVEL_TABLES(PairKernels)};

void Resolve(SimdLevel level, KernelTables* tables) { tables->pairs = &PairKernelsFor(level); }

// The family's part in every context's tables, registered before main.  This
// file is in every program whose arithmetic calls CurrentPairKernels(), so the
// registration is never left out of one that reads the tables.
[[maybe_unused]] const bool registered = RegisterKernelFamily(Resolve);

}  // namespace

// The only place that maps a level to its pair passes.
const PairKernels& PairKernelsFor(SimdLevel level) { return TableForLevel(level, kTables); }

const PairKernels& CurrentPairKernels() { return *CurrentContext().kernels.pairs; }

}  // namespace tesmora
