// The computation's context, bound to a thread.
#include "cpu/context.h"

#include <cstdlib>

namespace tesmora {

namespace {

// The context bound to this thread, or the context of the pool call part this
// thread runs; nullptr: none.
thread_local const ArithmeticContext* bound = nullptr;

}  // namespace

const ArithmeticContext& CurrentContext() {
  if (bound != nullptr) return *bound;
  thread_local PeakWatch roundoff;
  thread_local const ArithmeticContext unbound{DetectedSimdLevel(), nullptr, &roundoff};
  return unbound;
}

ContextBinding::ContextBinding(ArithmeticContext context) : context_(context) {
  if (bound != nullptr) std::abort();  // a context is bound here already
  context_.level = SupportedSimdLevel(context_.level);
  if (context_.roundoff == nullptr) context_.roundoff = &roundoff_;
  bound = &context_;
}

ContextBinding::~ContextBinding() { bound = nullptr; }

const ArithmeticContext* SwapBoundContext(const ArithmeticContext* context) {
  const ArithmeticContext* before = bound;
  bound = context;
  return before;
}

}  // namespace tesmora
