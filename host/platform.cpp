/*
 * Binds the slots of Platform to the C library and the kernel, and holds the date formatting and
 * meminfo parsing that work on plain values. A memory reading goes from /proc/meminfo through
 * ParseMeminfo, falls back to sysinfo(), and gets the cgroup limit added at the end. Nothing is
 * cached here: each call reads the machine afresh. The formatter, the parser and the steady clock
 * lie outside the _WIN32 guards, so Windows builds share them.
 */
#include "host/platform.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/sysinfo.h>
#endif

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "cpu/system.h"
#include "host/system_platform.h"

namespace tesmora {

std::string FormatDateText(const std::tm& t) {
  static const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The range checks keep an odd tm_wday or tm_mon from indexing past the tables.
  const char* weekday = (t.tm_wday >= 0 && t.tm_wday < 7) ? kWeekdays[t.tm_wday] : "???";
  const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? kMonths[t.tm_mon] : "???";
  char text[64];
  // 1900LL makes the sum a long long, so a tm_year near the int limit cannot overflow; 100 gives
  // 2000.
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04lld\n", weekday, month,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900LL + t.tm_year);
  return text;
}

namespace {

// The value in kB of the line "<key>: <value> kB", or -1 when it is missing.
long long MeminfoKilobytes(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // For a last line without a line feed this is one past the size, which ends the loop.
    at = end + 1;
    // The length test comes first so that line[key.size()] exists; the colon test keeps
    // "MemTotalX:" from matching "MemTotal".
    if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
        line[key.size()] != ':') {
      continue;
    }
    std::size_t i = key.size() + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    // A matching key without a number ends the search; later lines with the same key are not
    // tried.
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return -1;
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      // Tested before the multiplication, so the result stays below about 1.13e16, which fits here
      // and still fits 64 unsigned bits once ParseMeminfo multiplies it by 1024.
      if (value > (1LL << 50)) return -1;  // more than an exabyte: not a real figure
      value = value * 10 + (line[i] - '0');
    }
    return value;
  }
  return -1;
}

#ifndef _WIN32
bool ReadMeminfo(MemoryStatus* status) {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return false;
  std::string text;
  // Files in /proc report no useful size, so the text is read in chunks until nothing more comes.
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return ParseMeminfo(text, status);
}

// Without /proc the kernel still answers sysinfo(); it knows no "available"
// figure, so free RAM stands in for it.
bool ReadSysinfo(MemoryStatus* status) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return false;
  // sysinfo() counts in units of mem_unit bytes; a zero unit is taken as single bytes.
  const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  // Widened before multiplying, since totalram is an unsigned long and may have only 32 bits.
  status->total_bytes = static_cast<std::uint64_t>(info.totalram) * unit;
  status->available_bytes = static_cast<std::uint64_t>(info.freeram) * unit;
  return true;
}

// The first "model name" of /proc/cpuinfo, or an empty text.
std::string ReadCpuModel() {
  std::FILE* file = std::fopen("/proc/cpuinfo", "r");
  if (file == nullptr) return {};
  std::string model;
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const std::string_view text(line);
    if (text.substr(0, 10) != "model name") continue;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) continue;
    // "model name\t: Some CPU\n" leaves " Some CPU\n" here, and the trimming makes it "Some CPU".
    std::string_view value = text.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    // Copies the text out, because value only views the line buffer.
    model = value;
    break;
  }
  std::fclose(file);
  return model;
}

// The peak resident memory of this process so far, in bytes; 0 when unknown.
std::uint64_t PeakResidentBytes() {
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // KiB on Linux
}

#endif
}  // namespace

// The clock's starting point is unspecified, so only the difference of two readings means
// anything.
std::int64_t Platform::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ParseMeminfo(std::string_view text, MemoryStatus* status) {
  const long long total = MeminfoKilobytes(text, "MemTotal");
  long long available = MeminfoKilobytes(text, "MemAvailable");
  // Also reached when MemAvailable is present but has no usable number.
  if (available < 0) available = MeminfoKilobytes(text, "MemFree");
  if (total < 0 || available < 0) return false;
  // Written only once both figures are known, so a failed parse leaves *status as it was.
  status->total_bytes = static_cast<std::uint64_t>(total) * 1024u;
  status->available_bytes = static_cast<std::uint64_t>(available) * 1024u;
  return true;
}

// The Windows machine's SystemPlatform and times are platform_windows.cpp's.
#ifndef _WIN32
bool LocalTimeOf(std::int64_t seconds, std::tm* local, long* offset_seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // On failure *offset_seconds is not written.
  if (localtime_r(&t, local) == nullptr) return false;
  *offset_seconds = local->tm_gmtoff;
  return true;
}

bool UtcTimeOf(std::int64_t seconds, std::tm* utc) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  return gmtime_r(&t, utc) != nullptr;
}

Platform SystemPlatform() {
  Platform platform;
  platform.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  platform.date_text = [](std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r, unlike localtime, is not required to look at TZ itself.
    tzset();  // follow a TZ changed since the last reading
    // Same width as a real date text, 24 characters and the line feed, so callers can rely on the
    // layout.
    if (localtime_r(&t, &local) == nullptr) return std::string("??? ??? ?? ??:??:?? ????\n");
    return FormatDateText(local);
  };
  platform.memory_status = [](MemoryStatus* status) {
    // sysinfo() is asked only when /proc/meminfo cannot be opened or lacks the figures.
    if (!ReadMeminfo(status) && !ReadSysinfo(status)) return false;
    // Set whichever source answered, since usable_bytes() weighs this limit against
    // available_bytes.
    status->limit = ReadMemoryLimit("/");
    return true;
  };
  platform.monotonic_ms = Platform::SteadyMilliseconds;
  platform.cpu_model = ReadCpuModel;
  platform.usable_cores = UsableCores;
  platform.peak_memory_bytes = PeakResidentBytes;
  return platform;
}

#endif

}  // namespace tesmora
