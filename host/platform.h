// What the outside world gives a Compute run: the wall clock, a monotonic
// clock, the local date text, the memory status, the processor's name, the
// cores the process may use and its peak memory.
// Passed in so that tests can fix them.
#ifndef TESMORA_HOST_PLATFORM_H_
#define TESMORA_HOST_PLATFORM_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "host/memory_limit.h"

namespace tesmora {

struct MemoryStatus {
  MemoryStatus() = default;
  MemoryStatus(std::uint64_t total, std::uint64_t available)
      : total_bytes(total), available_bytes(available) {}

  std::uint64_t total_bytes = 0;      // total physical memory
  std::uint64_t available_bytes = 0;  // physical memory available now
  MemoryLimit limit;                  // the tightest limit of the process's cgroups, if any

  // What the process may still obtain: the smaller of the machine's
  // available memory and the room its cgroups' limit leaves.
  std::uint64_t usable_bytes() const {
    return limit.found() && limit.room() < available_bytes ? limit.room() : available_bytes;
  }
  // Whether that limit, not the machine, sets usable_bytes().
  bool limited() const { return limit.found() && limit.room() < available_bytes; }
};

struct Platform {
  // Wall clock in whole seconds.
  std::function<std::int64_t()> now;
  // The 24-character local date text of a clock reading ("Thu Mar 02 21:07:45 2000"),
  // English names whatever the locale, followed by a line feed.
  std::function<std::string(std::int64_t)> date_text;
  // Fills the memory status; false when it cannot be read.
  std::function<bool(MemoryStatus*)> memory_status;
  // A clock in milliseconds that never goes back (not the time of day).
  std::function<std::int64_t()> monotonic_ms = SteadyMilliseconds;
  // The processor's model name, or an empty text when the system does not say.
  std::function<std::string()> cpu_model = [] { return std::string(); };
  // The number of cores this process may run on, at least 1.
  std::function<int()> usable_cores = [] { return 1; };
  // The process's peak resident memory so far in bytes; 0 when the system
  // does not say.
  std::function<std::uint64_t()> peak_memory_bytes = [] { return std::uint64_t{0}; };

  static std::int64_t SteadyMilliseconds();
};

// The local time of a clock reading in seconds, and its offset from UTC in
// seconds (east positive); false when the system cannot convert it.
bool LocalTimeOf(std::int64_t seconds, std::tm* local, long* offset_seconds);
// The UTC time of a clock reading in seconds; false when it cannot be had.
bool UtcTimeOf(std::int64_t seconds, std::tm* utc);

// The real machine: time(), localtime_r, /proc/meminfo (MemTotal,
// MemAvailable) with the limits of the process's cgroups, the steady clock,
// /proc/cpuinfo (model name), the runtime's usable cores (the CPU affinity)
// and getrusage (the peak resident memory).
Platform SystemPlatform();

}  // namespace tesmora

#endif  // TESMORA_HOST_PLATFORM_H_
