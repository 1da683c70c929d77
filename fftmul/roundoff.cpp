#include "fftmul/roundoff.h"

#include <atomic>

namespace tesmora {

namespace {

std::atomic<double> peak{0.0};

}  // namespace

double RoundoffPeak() { return peak.load(std::memory_order_relaxed); }

void ResetRoundoffPeak() { peak.store(0.0, std::memory_order_relaxed); }

void RaiseRoundoffPeak(double distance) {
  double seen = peak.load(std::memory_order_relaxed);
  while (distance > seen &&
         !peak.compare_exchange_weak(seen, distance, std::memory_order_relaxed)) {
  }
}

}  // namespace tesmora
