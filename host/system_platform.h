// The pieces of SystemPlatform that do not touch the machine, so that tests
// can feed them fixed input.
#ifndef TESMORA_HOST_SYSTEM_PLATFORM_H_
#define TESMORA_HOST_SYSTEM_PLATFORM_H_

#include <ctime>
#include <string>
#include <string_view>

#include "host/platform.h"

namespace tesmora {

// "Thu Mar 02 21:07:45 2000\n": English weekday and month names, the day with a
// leading zero, whatever the locale.
std::string FormatDateText(const std::tm& t);

// Takes MemTotal and MemAvailable (MemFree on kernels without it) from the
// text of /proc/meminfo, in bytes.  False when MemTotal or both free figures
// are missing.
bool ParseMeminfo(std::string_view text, MemoryStatus* status);

}  // namespace tesmora

#endif  // TESMORA_HOST_SYSTEM_PLATFORM_H_
