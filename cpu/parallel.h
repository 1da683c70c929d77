// Work shared over the current context's pool: the one way the arithmetic
// cuts a step into parts.
#ifndef TESMORA_CPU_PARALLEL_H_
#define TESMORA_CPU_PARALLEL_H_

#include <type_traits>

#include "cpu/context.h"
#include "cpu/pool.h"

namespace tesmora {

// Calls f(part) for every part in 0 .. parts - 1: on the current context's
// pool when there is one and parts > 1, else in order on this thread.
template <class F>
void ParallelFor(int parts, F&& f) {
  WorkPool* pool = CurrentContext().pool;
  if (pool == nullptr || pool->threads() == 1 || parts <= 1) {
    for (int part = 0; part < parts; ++part) f(part);
    return;
  }
  using Fn = std::remove_reference_t<F>;
  pool->Run(parts, [](void* context, int part) { (*static_cast<Fn*>(context))(part); },
            const_cast<void*>(static_cast<const void*>(&f)));
}

// Calls f() and g(): at once on two threads of the current pool when there
// is one, else f() then g() on this thread.  For two pieces of work on
// disjoint data, each of which then runs whole on one core.
template <class F, class G>
void ParallelPair(F&& f, G&& g) {
  ParallelFor(2, [&](int part) {
    if (part == 0) {
      f();
    } else {
      g();
    }
  });
}

}  // namespace tesmora

#endif  // TESMORA_CPU_PARALLEL_H_
