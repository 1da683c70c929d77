// Advice to the system about memory the program obtained itself.
#ifndef TESMORA_HOST_MEMORY_ADVICE_H_
#define TESMORA_HOST_MEMORY_ADVICE_H_

#include <cstddef>

namespace tesmora {

// Asks the system to back the region of bytes at base (aligned to the huge
// page size of 2 MiB) with huge pages.  Only advice: where the system has no
// huge pages to give, the region works the same with small ones.
void AdviseHugePages(void* base, std::size_t bytes);

}  // namespace tesmora

#endif  // TESMORA_HOST_MEMORY_ADVICE_H_
