// What the runtime asks of the operating system.  Each system has one file
// that defines these functions (system_posix.cpp for the POSIX systems); the
// build compiles the one of its target, and nothing else in this layer or
// above it, below the host layer, reaches the system.
#ifndef TESMORA_CPU_SYSTEM_H_
#define TESMORA_CPU_SYSTEM_H_

namespace tesmora {

// The number of cores this process may run on (its CPU affinity), at least 1:
// what "every core" means here.
int UsableCores();

}  // namespace tesmora

#endif  // TESMORA_CPU_SYSTEM_H_
