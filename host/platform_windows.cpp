// SystemPlatform on Windows: the memory status from GlobalMemoryStatusEx
// (no control groups there), the processor's name from its cpuid brand
// string, the peak memory from the process's peak working set, the date line
// as on POSIX from localtime_s.
#include "host/platform.h"

#include <windows.h>
#include <psapi.h>
#include <cpuid.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "cpu/system.h"
#include "host/system_platform.h"

namespace tesmora {

namespace {

bool ReadMemoryStatus(MemoryStatus* status) {
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  if (!GlobalMemoryStatusEx(&memory)) return false;
  status->total_bytes = memory.ullTotalPhys;
  status->available_bytes = memory.ullAvailPhys;
  return true;
}

// The brand string of cpuid leaves 0x80000002 to 0x80000004, without the
// spaces around it; empty where the processor has none.
std::string ReadCpuModel() {
  unsigned int top = __get_cpuid_max(0x80000000u, nullptr);
  if (top < 0x80000004u) return {};
  char brand[49] = {};
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    unsigned int regs[4] = {};
    __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(brand + 16 * leaf, regs, sizeof regs);
  }
  std::string model(brand);
  const std::size_t first = model.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = model.find_last_not_of(' ');
  return model.substr(first, last - first + 1);
}

std::uint64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace

bool LocalTimeOf(std::int64_t seconds, std::tm* local, long* offset_seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (localtime_s(local, &t) != 0) return false;
  // The local fields read as UTC are the instant moved by the offset.
  std::tm fields = *local;
  const std::time_t shifted = _mkgmtime(&fields);
  if (shifted == static_cast<std::time_t>(-1)) return false;
  *offset_seconds = static_cast<long>(shifted - t);
  return true;
}

bool UtcTimeOf(std::int64_t seconds, std::tm* utc) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  return gmtime_s(utc, &t) == 0;
}

Platform SystemPlatform() {
  Platform platform;
  platform.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  platform.date_text = [](std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    _tzset();  // follow a TZ changed since the last reading
    if (localtime_s(&local, &t) != 0) return std::string("??? ??? ?? ??:??:?? ????\n");
    return FormatDateText(local);
  };
  platform.memory_status = ReadMemoryStatus;
  platform.monotonic_ms = Platform::SteadyMilliseconds;
  platform.cpu_model = ReadCpuModel;
  platform.usable_cores = UsableCores;
  platform.peak_memory_bytes = PeakResidentBytes;
  return platform;
}

}  // namespace tesmora
