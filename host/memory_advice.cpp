#include "host/memory_advice.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace tesmora {

void AdviseHugePages([[maybe_unused]] void* base, [[maybe_unused]] std::size_t bytes) {
// Windows gives large pages only to a process with a privilege that users
// lack: the advice is nothing there.
#if defined(MADV_HUGEPAGE)
  madvise(base, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace tesmora
