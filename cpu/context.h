// The context of a computation: the vector level its kernels run at, the
// fork-join pool that shares its steps and the round-off watch of its
// conversions.  Neither the level nor the pool changes a single bit of any
// result: every level rounds exactly as the plain one, and parallel parts
// write disjoint words.  The settings are independent.
#ifndef TESMORA_CPU_CONTEXT_H_
#define TESMORA_CPU_CONTEXT_H_

#include <atomic>

#include "cpu/simd_level.h"

namespace tesmora {

class WorkPool;

// The largest of the values raised into it, from any thread: the round-off
// watch of a computation's conversions back to words (fftmul/roundoff.h).
class PeakWatch {
 public:
  double Peak() const { return peak_.load(std::memory_order_relaxed); }
  void Reset() { peak_.store(0.0, std::memory_order_relaxed); }
  void Raise(double value) {
    double seen = peak_.load(std::memory_order_relaxed);
    while (value > seen && !peak_.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
  }

 private:
  std::atomic<double> peak_{0.0};
};

// What the arithmetic of one computation uses.
struct ArithmeticContext {
  SimdLevel level = DetectedSimdLevel();
  WorkPool* pool = nullptr;  // nullptr: the calling thread alone
  // The computation's round-off watch; nullptr in a binding: the binding's own.
  PeakWatch* roundoff = nullptr;
};

// The context the arithmetic on this thread runs with.  The operations'
// argument lists have no room for it, so a computation binds it to its thread
// (ContextBinding) and every operation reads it here: this is the one place.
// A thread with none bound runs at DetectedSimdLevel() on its own, with a
// round-off watch of its own; a part of a pool call runs with the level and
// the round-off watch of the call's context and no pool.
const ArithmeticContext& CurrentContext();

// Binds a context to the calling thread for the binding's lifetime, its level
// lowered to what the processor runs, with the binding's own round-off watch
// when it names none.  Bindings do not nest: binding a second
// context on a thread that has one (or inside a part of a pool call) aborts,
// so nothing can change the context under a running computation.
class ContextBinding {
 public:
  explicit ContextBinding(ArithmeticContext context);
  ~ContextBinding();
  ContextBinding(const ContextBinding&) = delete;
  ContextBinding& operator=(const ContextBinding&) = delete;
  const ArithmeticContext& context() const { return context_; }

 private:
  PeakWatch roundoff_;
  ArithmeticContext context_;
};

// For the pool's parts: binds context to this thread (nullptr: none) in place
// of the context bound so far, which it returns.
const ArithmeticContext* SwapBoundContext(const ArithmeticContext* context);

}  // namespace tesmora

#endif  // TESMORA_CPU_CONTEXT_H_
