/*
 * Looks up the current context's watch afresh on each call, so reset and read must share a
 * binding.
 */
#include "fftmul/roundoff.h"

#include "cpu/context.h"

namespace tesmora {

double RoundoffPeak() { return CurrentContext().roundoff->Peak(); }

void ResetRoundoffPeak() { CurrentContext().roundoff->Reset(); }

void RaiseRoundoffPeak(double distance) { CurrentContext().roundoff->Raise(distance); }

}  // namespace tesmora
