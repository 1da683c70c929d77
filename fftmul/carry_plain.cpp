// The plain load and carry kernels: one run of one lane, which is the single
// chain of the carries, and groups of one word.
#include "bignum/word_lane_plain.h"
#include "fftmul/balance_groups.h"
#include "fftmul/carry_kernels.h"
#include "fftmul/carry_runs.h"

namespace tesmora {

namespace {

using carry_runs::PlainLaneRuns;

constexpr CarryKernels kPlain = {PlainLaneRuns::kVectors * PlainLaneRuns::kLanes,
                                 carry_runs::Advance<PlainLaneRuns>, BalanceGroups<PlainWords>};

}  // namespace

const CarryKernels& PlainCarryKernels() { return kPlain; }

}  // namespace tesmora
