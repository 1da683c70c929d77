// The runtime's questions to a POSIX system (cpu/system.h).
#include "cpu/system.h"

#include <sched.h>

#include <thread>

namespace tesmora {

int UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace tesmora
