// The runtime's questions to Windows.
#include "cpu/system.h"

#include <windows.h>

#include <bit>

namespace tesmora {

int UsableCores() {
  const HANDLE process = GetCurrentProcess();
  // A process whose threads may run in several processor groups (machines
  // with more than 64 logical processors, where Windows 11 and Server 2022
  // spread a process over every group) runs on every active processor.
  USHORT groups[64];
  USHORT group_count = 64;
  if (GetProcessGroupAffinity(process, &group_count, groups) && group_count > 1) {
    const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (all > 0) return static_cast<int>(all);
  }
  // Within one group: the processors of the process's affinity mask.
  DWORD_PTR mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(process, &mask, &system_mask) && mask != 0) {
    return std::popcount(static_cast<unsigned long long>(mask));
  }
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active > 0 ? static_cast<int>(active) : 1;
}

}  // namespace tesmora
