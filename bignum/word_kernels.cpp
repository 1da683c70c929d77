// The choice of the word kernels by level.
#include "bignum/word_kernels.h"

namespace tesmora {

namespace {

// The table of each level of the build.
constexpr LevelTable<WordKernels> kTables[] = {TESMORA_LEVEL_TABLES(WordKernels)};

void Resolve(SimdLevel level, KernelTables* tables) { tables->words = &WordKernelsFor(level); }

// The family's part in every context's tables, registered before main.  This
// file is in every program whose arithmetic calls CurrentWordKernels(), so the
// registration is never left out of one that reads the tables.
[[maybe_unused]] const bool registered = RegisterKernelFamily(Resolve);

}  // namespace

// The only place that maps a level to its word kernels.
const WordKernels& WordKernelsFor(SimdLevel level) { return TableForLevel(level, kTables); }

const WordKernels& CurrentWordKernels() { return *CurrentContext().kernels.words; }

}  // namespace tesmora
