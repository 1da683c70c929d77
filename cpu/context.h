// The context of a computation: the vector level its kernels run at (with
// the kernel tables of that level), the fork-join pool that shares its steps
// and the round-off watch of its conversions.  Neither the level nor the pool
// changes a single bit of any result: every level rounds exactly as the plain
// one, and parallel parts write disjoint words.  The settings are independent.
#ifndef TESMORA_CPU_CONTEXT_H_
#define TESMORA_CPU_CONTEXT_H_

#include <atomic>

#include "cpu/simd_level.h"

namespace tesmora {

class WorkPool;

// The kernel tables of the families above this layer; each family defines
// its own.
struct FftKernels;
struct WordKernels;
struct PairKernels;
struct CarryKernels;

// The kernel table of every family for one level: where the arithmetic finds
// its kernels (each family's Current*Kernels() reads its member).  A member is
// nullptr only for a family that is not in the program.
struct KernelTables {
  const FftKernels* fft = nullptr;
  const WordKernels* words = nullptr;
  const PairKernels* pairs = nullptr;
  const CarryKernels* carry = nullptr;
};

// A family's part of resolving the tables: sets its own member of *tables to
// its table for level (a level of AvailableSimdLevels()).
using KernelResolver = void (*)(SimdLevel level, KernelTables* tables);

// Adds a family's resolver, once per family, from the initialiser of a
// namespace-scope constant in the file of the family's Current*Kernels(), so
// that every program whose arithmetic reads the family's tables registers it
// before main.  Returns true.
bool RegisterKernelFamily(KernelResolver resolve);

// The tables of every registered family for SupportedSimdLevel(level): what a
// binding resolves once, so that no kernel call asks for its level again.
KernelTables ResolveKernelTables(SimdLevel level);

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

// A context as it is bound to a thread: with the kernel tables of its level,
// resolved by the binding (and for the parts of a pool call, the caller's).
struct BoundContext : ArithmeticContext {
  KernelTables kernels;
};

// The context the arithmetic on this thread runs with.  The operations'
// argument lists have no room for it, so a computation binds it to its thread
// (ContextBinding) and every operation reads it here: this is the one place.
// A thread with none bound runs at DetectedSimdLevel() on its own, with its
// tables and a round-off watch of its own; a part of a pool call runs with the
// level, the tables and the round-off watch of the call's context and no pool.
const BoundContext& CurrentContext();

// Binds a context to the calling thread for the binding's lifetime, its level
// replaced by DetectedSimdLevel() when it is not available, its kernel tables
// resolved for that level, with the binding's own round-off watch when it
// names none.  Bindings do not nest: binding a second
// context on a thread that has one (or inside a part of a pool call) aborts,
// so nothing can change the context under a running computation.
class ContextBinding {
 public:
  explicit ContextBinding(ArithmeticContext context);
  ~ContextBinding();
  ContextBinding(const ContextBinding&) = delete;
  ContextBinding& operator=(const ContextBinding&) = delete;
  const BoundContext& context() const { return context_; }

 private:
  PeakWatch roundoff_;
  BoundContext context_;
};

// For the pool's parts: binds context to this thread (nullptr: none) in place
// of the context bound so far, which it returns.
const BoundContext* SwapBoundContext(const BoundContext* context);

}  // namespace tesmora

#endif  // TESMORA_CPU_CONTEXT_H_
