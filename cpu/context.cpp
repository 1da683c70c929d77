// The computation's context, bound to a thread.
#include "cpu/context.h"

#include <cstdlib>

namespace tesmora {

namespace {

// The context bound to this thread, or the context of the pool call part this
// thread runs; nullptr: none.
thread_local const BoundContext* bound = nullptr;

// The families' resolvers, filled before main by the families' registrations
// and only read afterwards.  There are four families; the room is for them.
constexpr int kMostFamilies = 8;
KernelResolver resolvers[kMostFamilies];
int resolver_count = 0;

}  // namespace

bool RegisterKernelFamily(KernelResolver resolve) {
  if (resolver_count == kMostFamilies) std::abort();  // more families than room
  resolvers[resolver_count++] = resolve;
  return true;
}

KernelTables ResolveKernelTables(SimdLevel level) {
  const SimdLevel run = SupportedSimdLevel(level);
  KernelTables tables;
  for (int i = 0; i < resolver_count; ++i) resolvers[i](run, &tables);
  return tables;
}

const BoundContext& CurrentContext() {
  if (bound != nullptr) return *bound;
  thread_local PeakWatch roundoff;
  thread_local const BoundContext unbound{{DetectedSimdLevel(), nullptr, &roundoff},
                                          ResolveKernelTables(DetectedSimdLevel())};
  return unbound;
}

ContextBinding::ContextBinding(ArithmeticContext context) : context_{context, {}} {
  if (bound != nullptr) std::abort();  // a context is bound here already
  context_.level = SupportedSimdLevel(context_.level);
  context_.kernels = ResolveKernelTables(context_.level);
  if (context_.roundoff == nullptr) context_.roundoff = &roundoff_;
  bound = &context_;
}

ContextBinding::~ContextBinding() { bound = nullptr; }

const BoundContext* SwapBoundContext(const BoundContext* context) {
  const BoundContext* before = bound;
  bound = context;
  return before;
}

}  // namespace tesmora
