#include "host/memory_advice.h"

#include <sys/mman.h>

namespace tesmora {

void AdviseHugePages([[maybe_unused]] void* base, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(base, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace tesmora
